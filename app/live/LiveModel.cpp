#include "app/live/LiveModel.h"

#include <QMetaObject>
#include <QPointer>

#include <utility>

#include "app/kit/PostTo.h"
#include "app/live/TimerClock.h"
#include "app/live/UserDefaults.h"

namespace lumetry {
namespace {

LiveModel* sharedModel = nullptr;

}  // namespace

void LiveModel::makeShared(Services services)
{
    if (!sharedModel) sharedModel = new LiveModel(std::move(services));
}

void LiveModel::closeShared()
{
    if (sharedModel) sharedModel->sampler_.close();
}

LiveModel& LiveModel::shared()
{
    Q_ASSERT(sharedModel);
    return *sharedModel;
}

LiveModel::LiveModel(Services services, bool fixture, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      builder_(services_.bundleIdentifier),
      isFixture_(fixture),
      sampler_("lumetry-sampler", postTo(this), SerialWorker::AtExit::cancel)
{}

LiveModel::LiveModel(Services services, QObject* parent) : LiveModel(std::move(services), false, parent)
{
    if (!services_.clock) services_.clock = std::make_shared<TimerClock>(services_.msPerSecond);
    // The first reading only primes the builder; the second, a second later,
    // gives the first snapshot.
    tick();
    services_.clock->once(1.0, guardedTick());
    reschedule();
}

LiveModel::LiveModel(const std::vector<Snapshot>& fixture, QObject* parent)
    : LiveModel(Services{.bundleIdentifier = [](const std::string&) { return std::optional<std::string>(); }}, true,
                parent)
{
    HealthMap displayed;
    for (const Snapshot& snapshot : fixture) advance(snapshot, displayed);
}

LiveModel::~LiveModel()
{
    // A reading in flight finishes first (the sampler waits for it); its hand-back is dropped.
    if (sharedModel == this) sharedModel = nullptr;
}

void LiveModel::setWindowVisible(bool visible)
{
    windowVisible_ = visible;
    reschedule();
}

void LiveModel::setPanelVisible(bool visible)
{
    panelVisible_ = visible;
    reschedule();
}

void LiveModel::setVisibilityProbes(std::function<bool()> windowOnScreen, std::function<bool()> panelOnScreen)
{
    windowOnScreen_ = std::move(windowOnScreen);
    panelOnScreen_ = std::move(panelOnScreen);
}

void LiveModel::reschedule()
{
    if (isFixture_) return;
    const double wanted = windowVisible_ || panelVisible_ ? 2.0 : 5.0;
    // The same period keeps the running timer and its phase.
    if (wanted == interval_) return;
    interval_ = wanted;
    services_.clock->repeat(wanted, guardedTick());
}

std::function<void()> LiveModel::guardedTick()
{
    // A clock shared with others may call after this model is gone.
    return [model = QPointer<LiveModel>(this)] {
        if (model) model->tick();
    };
}

void LiveModel::reconcileVisibility()
{
    if (windowVisible_ && windowOnScreen_ && !windowOnScreen_()) setWindowVisible(false);
    if (panelVisible_ && panelOnScreen_ && !panelOnScreen_()) setPanelVisible(false);
}

void LiveModel::tick()
{
    if (isFixture_) return;
    reconcileVisibility();
    // A slow reading makes later ticks skip instead of piling readings up.
    if (reading_) return;
    reading_ = true;
    sampler_.run([read = services_.read](const SerialWorker::Job&) { return read(); },
                 [this](SystemSample sample) {
                     ingest(std::move(sample));
                     reading_ = false;
                 });
}

void LiveModel::advance(const Snapshot& snapshot, HealthMap& displayed)
{
    // Only the newest entry keeps every app; older ones keep those the rules still need.
    window_.appendKeepingOlderLean(snapshot, diagnoser_.thresholds.singleAppCores);
    const HealthMap raw = diagnoser_.health(window_);
    displayed = stabilizer_.update(raw, snapshot.unavailable, snapshot.timestamp);
    // Every value is in place before the first signal, so a slot of any of
    // them reads the snapshot, verdict and battery of the same tick.
    snapshot_ = snapshot;
    verdict_ = diagnoser_.verdict(window_, displayed);
    battery_.ingest(snapshot);
    emit snapshotChanged();
    emit verdictChanged();
    emit batteryChanged();
}

void LiveModel::ingest(SystemSample sample)
{
    // Moved on: each process's arguments and names would otherwise be copied every tick.
    const std::optional<Snapshot> snapshot = builder_.ingest(std::move(sample));
    // First sample, a gap or a clock set back: nothing to publish or record.
    if (!snapshot) return;
    HealthMap displayed;
    advance(*snapshot, displayed);

    std::vector<AlertNotice> notices;
    Leads leads;
    if (verdict_) {
        notices = notifyDue(*verdict_, displayed, snapshot->timestamp);
        leads = lumetry::leads(*verdict_);
    }
    if (services_.record && !(services_.historyFailed && services_.historyFailed())) {
        services_.record(*snapshot, displayed, leads, notices);
    }
}

std::vector<AlertNotice> LiveModel::notifyDue(const Verdict& verdict, const DisplayedHealth& displayed, Date now)
{
    std::vector<AlertNotice> notices;
    // The policy counts each due resource as notified, whatever happens next.
    for (Resource resource : alerts_.due(displayed, now)) {
        const auto rv = verdict.resource(resource);
        if (!rv || rv->health != Health::problem) continue;
        const QString key =
            QString("notify.") + QString::fromUtf8(rawValue(resource).data(), rawValue(resource).size());
        if (services_.defaults && services_.defaults->isBoolFalse(key)) continue;
        std::string body = rv->reason;
        if (!rv->contributors.empty()) {
            const Contributor& first = rv->contributors.front();
            body += " " + first.name + " is using " + first.value + ".";
        }
        if (services_.notify) services_.notify(rv->headline, body);
        if (auto n = notice(verdict, resource)) notices.push_back(std::move(*n));
    }
    return notices;
}

std::vector<double> LiveModel::series(Resource resource) const
{
    std::vector<double> values;
    for (const Snapshot& s : window_.snapshots()) {
        if (s.unavailable.contains(resource)) continue;
        switch (resource) {
            case Resource::memory: values.push_back(s.memory.usedFraction()); break;
            case Resource::cpu: values.push_back(s.cpu.busyFraction); break;
            case Resource::diskSpace: values.push_back(double(s.disk.freeBytes)); break;
            case Resource::diskActivity: values.push_back(s.disk.trafficBytesPerSecond()); break;
            case Resource::heat: values.push_back(static_cast<double>(static_cast<int>(s.thermal))); break;
        }
    }
    return values;
}

}  // namespace lumetry

#include "moc_LiveModel.cpp"
