#include "app/monitor/AppQuitter.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <unistd.h>

#include "app/live/LiveModel.h"
#include "core/health/AppCategory.h"
#include "core/health/Format.h"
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
        const int signal = force_ ? SIGKILL : SIGTERM;
        for (const ProcessHandle& h : handles_) {
            if (h.send(signal) == ProcessHandle::Sent::denied) denied_ = true;
        }
        if (aliveCount(true) == 0) return decide();
        timer_.start();
    }

private:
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

// The modal alert; app names are shown as written, never as markup.
bool askUser(const AppQuitter::Confirmation& c)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Lumetry"));
    box.setIcon(QMessageBox::Warning);
    box.setText(QString::fromStdString(c.title));
    box.setInformativeText(QString::fromStdString(c.informative));
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    QPushButton* go = box.addButton(QString::fromStdString(c.confirmButton),
                                    c.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QString::fromStdString(c.cancelButton), QMessageBox::RejectRole);
    box.setDefaultButton(c.destructive ? cancel : go);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    // Lumetry may be a tray-only application at this moment: come to the front.
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    return box.clickedButton() == go;
}

}  // namespace

AppQuitter::Confirmation AppQuitter::confirmation(const AppUsage& app, bool force)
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
    return {.title = "Quit " + app.name + "?",
            .informative = app.name +
                           " closes the way it does with ⌘Q, and asks about unsaved work first. This frees "
                           "about " +
                           memory + " of memory.",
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
        r.message = "macOS doesn't let Lumetry quit " + app.name + ". It runs as another user.";
    } else if (force) {
        r.message =
            std::to_string(stillAlive) + " of " + app.name + "'s processes are still running. macOS keeps them alive.";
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

void AppQuitter::confirmAndQuit(const AppUsage& clicked, bool force, Reading current)
{
    const AppUsage app = latest(clicked, current);
    if (!admit(app)) return;
    if (!options_.confirm(confirmation(app, force))) return;

    QPointer<AppQuitter> self(this);
    QTimer::singleShot(0, this, [self, app, force, current] {
        if (self) self->start(app, force, current);
    });
}

// `asked` is the app as confirmed: its name and memory make the sentences.
void AppQuitter::start(const AppUsage& asked, bool force, const Reading& current)
{
    const AppUsage app = latest(asked, current);
    std::optional<std::vector<ProcessHandle>> handles = admit(app);
    if (!handles) return;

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
