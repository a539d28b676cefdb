#include "app/monitor/AppQuitter.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <unistd.h>

#include "app/kit/ConfirmSheet.h"
#include "app/live/LiveModel.h"
#include "app/monitor/X11WindowCloser.h"
#include "core/base/Format.h"
#include "core/health/AppCategory.h"
#include "core/health/QuitPolicy.h"

namespace lumetry {

// One confirmed quit: its processes as seen at the click, and the watch.
class AppQuitter::Job : public QObject {
public:
    Job(AppQuitter& owner, AppUsage app, bool force, std::vector<ProcessHandle> handles, std::size_t pidCount)
        : owner_(owner), app_(std::move(app)), force_(force), handles_(std::move(handles)), pidCount_(pidCount)
    {
        timer_.setInterval(owner_.options_.watchIntervalMs);
        connect(&timer_, &QTimer::timeout, this, &Job::tick);
    }

    void run()
    {
        const std::set<pid_t> asked = force_ ? std::set<pid_t>{} : askWindows();
        const int signal = force_ ? SIGKILL : SIGTERM;
        for (const ProcessHandle& h : handles_) {
            if (asked.contains(h.identity().pid)) continue;
            if (h.send(signal) == ProcessHandle::Sent::denied) denied_ = true;
        }
        if (aliveCount(true) == 0) return decide();
        timer_.start();
    }

private:
    // The polite request to processes with a window: their windows are asked
    // to close. Only pids that still name the processes seen at the click.
    std::set<pid_t> askWindows() const
    {
        std::vector<pid_t> pids;
        for (const ProcessHandle& h : handles_) {
            if (h.alive()) pids.push_back(h.identity().pid);
        }
        return owner_.options_.windows->askToClose(pids);
    }

    // With `firstOnly` it stops at the first live process, as a check needs no more.
    std::size_t aliveCount(bool firstOnly) const
    {
        std::size_t n = 0;
        for (const ProcessHandle& h : handles_) {
            if (h.alive()) {
                ++n;
                if (firstOnly) break;
            }
        }
        return n;
    }

    void tick()
    {
        if (++checks_ >= owner_.options_.watchChecks || aliveCount(true) == 0) decide();
    }

    void decide()
    {
        timer_.stop();
        const std::size_t stillAlive = aliveCount(false);
        owner_.finish(this, outcome(app_, force_, denied_, stillAlive, pidCount_));
    }

    AppQuitter& owner_;
    const AppUsage app_;
    const bool force_;
    const std::vector<ProcessHandle> handles_;
    const std::size_t pidCount_;
    bool denied_ = false;
    int checks_ = 0;
    QTimer timer_;
};

namespace {

QPointer<AppQuitter>& sharedQuitter()
{
    static QPointer<AppQuitter> quitter;
    return quitter;
}

// The modal confirmation; app names are shown as written, never as markup.
// It belongs to no window, so nothing a refresh deletes takes it along.
bool askUser(const AppQuitter::Confirmation& c)
{
    ConfirmSheet sheet({.title = QString::fromStdString(c.title),
                        .sentences = {QString::fromStdString(c.informative)},
                        .action = QString::fromStdString(c.confirmButton),
                        .cancel = QString::fromStdString(c.cancelButton),
                        .destructive = c.destructive});
    sheet.setWindowModality(Qt::ApplicationModal);
    // Lumetry may be a tray-only application at this moment: come to the front.
    sheet.show();
    sheet.raise();
    sheet.activateWindow();
    return sheet.exec() == QDialog::Accepted;
}

}  // namespace

AppQuitter::Confirmation AppQuitter::confirmation(const AppUsage& app, bool force, Reach reach)
{
    const std::string memory = Format::memory(app.footprintBytes);
    if (force) {
        return {.title = "Force quit " + app.name + "?",
                .informative =
                    "Anything you haven't saved in " + app.name + " is lost. This frees " + memory + " of memory.",
                .confirmButton = "Force quit",
                .cancelButton = "Cancel",
                .destructive = true};
    }
    // Only a window asked to close can ask about unsaved work; most programs
    // end on the signal at once. The sentence says which the quit will do.
    const std::string windows = "Lumetry asks " + app.name + "'s windows to close, as their close buttons do, so " +
                                app.name + " can ask about unsaved work first.";
    std::string how;
    switch (reach) {
        case Reach::windows: how = windows; break;
        case Reach::windowsAndSignal:
            how = windows + " Its processes without a window are sent the signal to end (SIGTERM).";
            break;
        case Reach::signal:
            how = app.name +
                  " is sent the signal to end (SIGTERM). It may close without asking about unsaved work, so anything "
                  "unsaved may be lost.";
            break;
    }
    return {.title = "Quit " + app.name + "?",
            .informative = how + " This frees about " + memory + " of memory.",
            .confirmButton = "Quit",
            .cancelButton = "Cancel",
            .destructive = false};
}

AppQuitter::Result AppQuitter::outcome(const AppUsage& app, bool force, bool denied, std::size_t stillAlive,
                                       std::size_t pidCount)
{
    Result r{.appID = app.id};
    if (pidCount == 0) {
        // Nothing of it was running any more: nothing was freed by us.
        r.message = app.name + " had already quit.";
    } else if (stillAlive == 0) {
        r.message = "Quit " + app.name + ", freeing about " + Format::memory(app.footprintBytes) + ".";
    } else if (denied && stillAlive == pidCount) {
        r.message = "Linux doesn't let Lumetry quit " + app.name + ". It runs as another user.";
    } else if (force) {
        r.message =
            std::to_string(stillAlive) + " of " + app.name + "'s processes are still running. Linux keeps them alive.";
    } else {
        r.message = app.name + " is still open. It may be asking about unsaved work.";
        r.offerForce = true;
    }
    return r;
}

AppQuitter& AppQuitter::shared()
{
    QPointer<AppQuitter>& q = sharedQuitter();
    if (!q) q = new AppQuitter(qApp);
    return *q;
}

AppQuitter::AppQuitter(QObject* parent) : AppQuitter(Options{}, parent) {}

AppQuitter::AppQuitter(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), ownPID_(static_cast<std::int32_t>(getpid()))
{
    if (!options_.confirm) options_.confirm = askUser;
    if (options_.essentials.empty()) options_.essentials = QuitPolicy::essentials();
    if (options_.watchIntervalMs < 0) options_.watchIntervalMs = 0;
    if (!options_.windows) options_.windows = std::make_shared<X11WindowCloser>();
}

AppQuitter::~AppQuitter()
{
    for (Job* job : jobs_) delete job;
}

void AppQuitter::publish(std::optional<Result> result)
{
    result_ = std::move(result);
    emit changed();
}

namespace {

AppUsage latest(const AppUsage& app, const AppQuitter::Reading& current)
{
    if (current) {
        if (std::optional<AppUsage> now = current(app.id)) return *now;
    }
    return app;
}

}  // namespace

AppQuitter::Reading AppQuitter::readingOf(LiveModel& live)
{
    return [model = QPointer<LiveModel>(&live)](const std::string& appID) -> std::optional<AppUsage> {
        if (!model || !model->snapshot()) return std::nullopt;
        return model->snapshot()->app(appID);
    };
}

// The app's processes that are still the ones the reading saw, each held by
// a pidfd from now on; a pid that ended or went to another process since is
// left out. Init and the process groups that pids 0 and below name are part
// of the system; so is a process that has become an essential one.
AppQuitter::Taken AppQuitter::take(const AppUsage& app) const
{
    AppUsage essential = app;
    essential.category = AppCategory::system;
    const std::string essentialSentence = QuitPolicy::refusal(essential, ownPID_).value_or("");
    Taken taken;
    std::vector<pid_t> seen;
    for (std::size_t i = 0; i < app.pids.size(); ++i) {
        const pid_t pid = app.pids[i];
        if (pid <= 1) return {.refusal = essentialSentence};
        if (std::find(seen.begin(), seen.end(), pid) != seen.end()) continue;
        seen.push_back(pid);
        const std::optional<ProcessHandle::Seen> s = ProcessHandle::look(pid, options_.procRoot);
        if (!s || s->identity.startTicks != app.pidStarts[i]) continue;
        if (options_.essentials.contains(s->name) || options_.essentials.contains(s->executableName))
            return {.refusal = essentialSentence};
        ProcessHandle handle(s->identity, options_.procRoot);
        if (handle.alive()) taken.handles.push_back(std::move(handle));
    }
    return taken;
}

// The processes to signal, or none once the reason why `app` may not be
// quit is published.
std::optional<std::vector<ProcessHandle>> AppQuitter::admit(const AppUsage& app)
{
    std::optional<std::string> refusal = QuitPolicy::refusal(app, ownPID_, options_.essentials);
    // Without the start values a pid can't be told from a later process that got it.
    if (!refusal && app.pidStarts.size() != app.pids.size()) {
        AppUsage unknown = app;
        unknown.pids.clear();
        refusal = QuitPolicy::refusal(unknown, ownPID_, options_.essentials);
    }
    Taken taken;
    if (!refusal) taken = take(app);
    if (!refusal) refusal = std::move(taken.refusal);
    if (!refusal) return std::move(taken.handles);
    publish(Result{.appID = app.id, .message = *refusal});
    return std::nullopt;
}

void AppQuitter::confirmAndQuit(AppUsage clicked, bool force, Reading current)
{
    const AppUsage app = latest(clicked, current);
    std::optional<std::vector<ProcessHandle>> handles = admit(app);
    if (!handles) return;
    if (!options_.confirm(confirmation(app, force, force ? Reach::signal : reach(*handles)))) return;

    // The processes held at the click stay held by their pidfds: a pid freed
    // and handed out again while the user read the confirmation, even within
    // the same clock tick, reaches the old process (gone) and not the new one.
    auto held = std::make_shared<std::vector<ProcessHandle>>(std::move(*handles));
    QPointer<AppQuitter> self(this);
    QTimer::singleShot(0, this, [self, app, force, current, held] {
        if (self) self->start(app, force, current, std::move(*held));
    });
}

// What a polite quit of these processes will do: the ones with a window are
// asked through it, the others get the signal (the processes are distinct).
AppQuitter::Reach AppQuitter::reach(const std::vector<ProcessHandle>& handles) const
{
    std::vector<pid_t> pids;
    for (const ProcessHandle& h : handles) pids.push_back(h.identity().pid);
    const std::size_t asked = options_.windows->withWindows(pids).size();
    if (asked == 0) return Reach::signal;
    return asked == pids.size() ? Reach::windows : Reach::windowsAndSignal;
}

// `asked` is the app as confirmed: its name and memory make the sentences.
void AppQuitter::start(const AppUsage& asked, bool force, const Reading& current, std::vector<ProcessHandle> held)
{
    const AppUsage app = latest(asked, current);
    std::optional<std::vector<ProcessHandle>> handles = admit(app);
    if (!handles) return;
    // A pid held since the click keeps that handle, and is left out once that
    // process has ended; only processes that joined the app since are taken anew.
    std::vector<ProcessHandle> taken;
    for (ProcessHandle& handle : *handles) {
        auto old = std::find_if(held.begin(), held.end(),
                                [&](const ProcessHandle& h) { return h.identity().pid == handle.identity().pid; });
        if (old == held.end())
            taken.push_back(std::move(handle));
        else if (old->alive())
            taken.push_back(std::move(*old));
    }
    handles = std::move(taken);

    working_.insert(app.id);
    emit workingChanged();
    publish(std::nullopt);

    const std::size_t pidCount = handles->size();
    Job* job = new Job(*this, asked, force, std::move(*handles), pidCount);
    jobs_.push_back(job);
    job->run();
}

void AppQuitter::finish(Job* job, Result result)
{
    const std::string appID = result.appID;
    jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());
    job->deleteLater();
    publish(std::move(result));
    working_.erase(appID);
    emit workingChanged();
    emit changed();
}

}  // namespace lumetry

#include "moc_AppQuitter.cpp"
