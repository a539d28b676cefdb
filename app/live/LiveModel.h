#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/live/TickClock.h"
#include "core/health/BatterySession.h"
#include "core/health/Diagnoser.h"
#include "core/health/Snapshot.h"
#include "core/health/SnapshotBuilder.h"
#include "core/health/SnapshotWindow.h"
#include "core/health/Stabilizer.h"
#include "core/health/SystemSample.h"
#include "core/health/Verdict.h"
#include "core/history/AlertNotice.h"
#include "core/history/AlertPolicy.h"
#include "core/history/DisplayedHealth.h"
#include "core/history/Lead.h"
#include "probe/SerialWorker.h"

namespace lumetry {

class UserDefaults;

// Reads the machine every 2 seconds while the window or the panel is on
// screen and every 5 seconds otherwise, and turns each reading into the
// published snapshot, verdict and battery session, the due notifications and
// the history record. Lives on the main thread; readings run on its sampler
// thread, one at a time.
class LiveModel : public QObject {
    Q_OBJECT
public:
    // What the model talks to; tests hand in scripted and recording ones.
    struct Services {
        // One reading of the machine; runs on the sampler thread, one call at a time.
        std::function<SystemSample()> read;
        // Bundle identifier of an app bundle path; runs on the main thread.
        SnapshotBuilder::BundleIdentifierLookup bundleIdentifier;
        // Posts a user notification (the notifier itself refuses outside the installed app).
        std::function<void(const std::string& title, const std::string& body)> notify;
        // True once history has failed for the run: ticks are then not handed over.
        std::function<bool()> historyFailed;
        std::function<void(const Snapshot&, const DisplayedHealth&, const Leads&, const std::vector<AlertNotice>&)>
            record;
        // Where the "notify.<resource>" switches are read; none reads as all on.
        UserDefaults* defaults = nullptr;
        // What fires the ticks; none: Qt timers with seconds of msPerSecond milliseconds.
        std::shared_ptr<TickClock> clock;
        int msPerSecond = 1000;
    };

    // The process's one sampling model, made once by the application at start.
    static void makeShared(Services services);
    static LiveModel& shared();
    // Ends the shared model's readings for good, its thread joined: the
    // model itself is never destroyed, and a reading must not run on while
    // the process's own objects are taken down at exit.
    static void closeShared();

    // Starts sampling: a reading at once, one a second later, then the timer.
    explicit LiveModel(Services services, QObject* parent = nullptr);
    // An inert model that replays fixed snapshots, oldest first, and never reads.
    explicit LiveModel(const std::vector<Snapshot>& fixture, QObject* parent = nullptr);
    ~LiveModel() override;

    const std::optional<Snapshot>& snapshot() const { return snapshot_; }
    const std::optional<Verdict>& verdict() const { return verdict_; }
    const BatterySession& battery() const { return battery_; }

    bool windowVisible() const { return windowVisible_; }
    bool panelVisible() const { return panelVisible_; }
    // Every assignment re-arms the timer for the new visibility.
    void setWindowVisible(bool visible);
    void setPanelVisible(bool visible);
    // Whether the main window and the panel are really on screen; each tick
    // clears a flag whose window has gone. Without probes nothing is corrected.
    void setVisibilityProbes(std::function<bool()> windowOnScreen, std::function<bool()> panelOnScreen);

    // The timer's period in seconds; 0 before the first timer.
    double interval() const { return interval_; }
    bool reading() const { return reading_; }
    bool isFixture() const { return isFixture_; }

    // One value per window snapshot that measured the resource, oldest first.
    std::vector<double> series(Resource resource) const;

signals:
    void snapshotChanged();
    void verdictChanged();
    void batteryChanged();

private:
    LiveModel(Services services, bool fixture, QObject* parent);
    void tick();
    std::function<void()> guardedTick();
    void reschedule();
    void reconcileVisibility();
    void ingest(SystemSample sample);
    void advance(const Snapshot& snapshot, HealthMap& displayed);
    std::vector<AlertNotice> notifyDue(const Verdict& verdict, const DisplayedHealth& displayed, Date now);

    Services services_;
    std::optional<Snapshot> snapshot_;
    std::optional<Verdict> verdict_;
    BatterySession battery_;
    bool windowVisible_ = false;
    bool panelVisible_ = false;
    std::function<bool()> windowOnScreen_;
    std::function<bool()> panelOnScreen_;
    SnapshotBuilder builder_;
    SnapshotWindow window_{600.0};
    Stabilizer stabilizer_{30.0};
    AlertPolicy alerts_{120.0, 3600.0};
    const Diagnoser diagnoser_{};
    double interval_ = 0;
    bool reading_ = false;
    const bool isFixture_;
    // Last, so a reading in flight ends before anything else goes.
    SerialWorker sampler_;
};

}  // namespace lumetry
