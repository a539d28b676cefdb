#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/monitor/WindowCloser.h"
#include "core/health/AppUsage.h"
#include "probe/linux/ProcessHandle.h"

namespace lumetry {

class LiveModel;

// The one place that ends another app, and only when the user asked for it
// and confirmed: politely (its windows are asked to close, SIGTERM to the
// processes without one) or by force (SIGKILL), then watches the app's
// processes for about six seconds and publishes one sentence. Every request
// reaches only processes of the app as the newest reading shows it when the
// quit starts, each still the very process that reading saw (its pid and
// start value match).
class AppQuitter : public QObject {
    Q_OBJECT
public:
    struct Result {
        std::string appID;
        std::string message;
        bool offerForce = false;  // the polite quit left it open; forcing is the next step

        bool operator==(const Result&) const = default;
    };

    // What the confirmation asks.
    struct Confirmation {
        std::string title;
        std::string informative;
        std::string confirmButton;
        std::string cancelButton;
        bool destructive = false;

        bool operator==(const Confirmation&) const = default;
    };
    // How a polite quit reaches the app's processes: each asked through its
    // windows, each sent the signal to end, or the ones with a window asked
    // and the others signalled.
    enum class Reach { windows, signal, windowsAndSignal };
    static Confirmation confirmation(const AppUsage& app, bool force, Reach reach);
    // The sentence for how a quit ended: `stillAlive` of the `pidCount`
    // processes that were still running when it started run on; `denied` when
    // a signal was refused.
    static Result outcome(const AppUsage& app, bool force, bool denied, std::size_t stillAlive, std::size_t pidCount);

    struct Options {
        // Asks the user; true to go ahead. Unset: a modal alert.
        std::function<bool(const Confirmation&)> confirm;
        int watchIntervalMs = 200;
        int watchChecks = 30;
        std::string procRoot = "/proc";
        // Process names never signalled, whatever app they were grouped into.
        std::unordered_set<std::string> essentials;
        // Asks windows to close on a polite quit. Unset: the X display's.
        std::shared_ptr<WindowCloser> windows;
    };

    // The application's one quitter, made on first use.
    static AppQuitter& shared();

    explicit AppQuitter(QObject* parent = nullptr);
    AppQuitter(Options options, QObject* parent = nullptr);
    ~AppQuitter() override;

    std::int32_t ownPID() const { return ownPID_; }
    // Ids of the apps whose quit is under way.
    const std::set<std::string>& working() const { return working_; }
    bool isWorking(const std::string& appID) const { return working_.contains(appID); }
    // The latest refusal or finished quit, of whichever app.
    const std::optional<Result>& result() const { return result_; }

    // The app as the newest reading shows it, by id; none when that reading
    // has no such app.
    using Reading = std::function<std::optional<AppUsage>(const std::string& appID)>;
    static Reading readingOf(LiveModel& live);

    // Refuses what may not be quit, else confirms and starts the quit on the
    // main thread; returns without waiting for it. Takes its own copy: the
    // row that asked may be rebuilt while the confirmation is open. The app is
    // looked up in `current` at the click and again when the quit starts, as a
    // view's copy may be old; `app` stands in where the reading has none.
    void confirmAndQuit(AppUsage app, bool force, Reading current = {});

signals:
    void workingChanged();
    // Every published change, for views that redraw on either.
    void changed();

private:
    class Job;
    struct Taken {
        std::vector<ProcessHandle> handles;
        std::optional<std::string> refusal;
    };
    Taken take(const AppUsage& app) const;
    std::optional<std::vector<ProcessHandle>> admit(const AppUsage& app);
    void start(const AppUsage& asked, bool force, const Reading& current, std::vector<ProcessHandle> held);
    Reach reach(const std::vector<ProcessHandle>& handles) const;
    void finish(Job* job, Result result);
    void publish(std::optional<Result> result);

    Options options_;
    std::int32_t ownPID_;
    std::set<std::string> working_;
    std::optional<Result> result_;
    std::vector<Job*> jobs_;
};

}  // namespace lumetry
