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

#include "app/monitor/ProcessHandle.h"
#include "app/monitor/WindowCloser.h"
#include "core/health/AppUsage.h"

namespace lumetry {

// The one place that ends another app, and only when the user asked for it
// and confirmed: politely (its windows are asked to close, SIGTERM to the
// processes without one) or by force (SIGKILL), then watches the app's
// processes for about six seconds and publishes one sentence. Every request
// reaches only the processes the user saw when clicking.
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
    // `asksWindows`: a polite quit can ask windows of the app to close;
    // otherwise it can only send the signal to end.
    static Confirmation confirmation(const AppUsage& app, bool force, bool asksWindows);
    // The sentence for how a quit ended: `stillAlive` of the app's `pidCount`
    // processes run on; `denied` when a signal was refused.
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

    // Refuses what may not be quit, else confirms and starts the quit on the
    // main thread; returns without waiting for it. Takes its own copy: the
    // row that asked may be rebuilt while the confirmation is open.
    void confirmAndQuit(AppUsage app, bool force);

signals:
    void workingChanged();
    void resultChanged();
    // Every published change, for views that redraw on either.
    void changed();

private:
    class Job;
    bool asksWindows(const std::vector<ProcessHandle>& handles) const;
    void start(const AppUsage& app, bool force, std::vector<ProcessHandle> handles, std::size_t pidCount);
    void finish(Job* job, Result result);
    void publish(std::optional<Result> result);

    Options options_;
    std::int32_t ownPID_;
    std::set<std::string> working_;
    std::optional<Result> result_;
    std::vector<Job*> jobs_;
};

}  // namespace lumetry
