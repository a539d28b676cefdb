#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>

#include "ChildProcess.h"
#include "app/kit/ConfirmSheet.h"
#include "app/kit/FocusRing.h"
#include "app/live/WaitFor.h"
#include "app/monitor/AppQuitter.h"
#include "probe/linux/ProcessHandle.h"
#include "tests/app/kit/KeyboardWalk.h"

using namespace lumetry;

namespace {

// The start value a reading of now gives each pid (0 for none).
std::uint64_t startOf(std::int32_t pid)
{
    const auto seen = ProcessHandle::look(pid);
    return seen ? seen->identity.startTicks : 0;
}

AppUsage appOf(const std::string& name, std::vector<std::int32_t> pids, std::uint64_t bytes = 512ull << 20)
{
    std::vector<std::uint64_t> starts;
    for (std::int32_t pid : pids) starts.push_back(startOf(pid));
    return AppUsage{.id = "proc:" + name,
                    .name = name,
                    .detail = name,
                    .processCount = int(pids.size()),
                    .footprintBytes = bytes,
                    .pids = std::move(pids),
                    .pidStarts = std::move(starts)};
}

// Windows of a desktop, as far as the quitter can tell: the pids in `shown`
// have one. Records every request to close.
struct FakeWindows : WindowCloser {
    std::set<pid_t> shown;
    std::vector<std::vector<pid_t>> requests;

    std::set<pid_t> withWindows(const std::vector<pid_t>& pids) override
    {
        std::set<pid_t> found;
        for (pid_t pid : pids)
            if (shown.contains(pid)) found.insert(pid);
        return found;
    }
    std::set<pid_t> askToClose(const std::vector<pid_t>& pids) override
    {
        requests.push_back(pids);
        return withWindows(pids);
    }
};

// A quitter that answers the confirmation as told and watches quickly.
struct Harness {
    std::vector<AppQuitter::Confirmation> asked;
    bool answer = true;
    std::function<void()> whileAsking;
    std::shared_ptr<FakeWindows> windows = std::make_shared<FakeWindows>();
    std::unique_ptr<AppQuitter> quitter;

    Harness()
    {
        AppQuitter::Options options;
        options.windows = windows;
        options.confirm = [this](const AppQuitter::Confirmation& c) {
            asked.push_back(c);
            if (whileAsking) whileAsking();
            return answer;
        };
        options.watchIntervalMs = 10;
        quitter = std::make_unique<AppQuitter>(std::move(options));
    }

    // Confirms and runs the event loop until the quit has published its result.
    std::optional<AppQuitter::Result> quit(const AppUsage& app, bool force, AppQuitter::Reading current = {})
    {
        quitter->confirmAndQuit(app, force, std::move(current));
        waitFor([&] { return !quitter->working().empty(); }, 200);
        waitFor([&] { return quitter->working().empty() && quitter->result(); }, 60000);
        return quitter->result();
    }
};

ChildProcess sleeper() { return ChildProcess({"/bin/sleep", "60"}); }

// A process that ignores SIGTERM, as an app asking about unsaved work does.
ChildProcess stubborn()
{
    ChildProcess child({"/bin/sh", "-c", "trap '' TERM; exec /bin/sleep 60"});
    child.waitForName("sleep");
    return child;
}

}  // namespace

// The polite confirmation says how the quit reaches the app: through its
// windows, by the signal, or both; forcing says the same whatever the reach.
TEST(AppQuitterTest, ConfirmationSpeaksOfTheAppAndItsMemory)
{
    using Reach = AppQuitter::Reach;
    const AppUsage app = appOf("Firefox", {42}, 1536ull << 20);
    const std::pair<Reach, const char*> polite[] = {
        {Reach::windows,
         "Lumetry asks Firefox's windows to close, as their close buttons do, so Firefox can ask about unsaved work "
         "first. This frees about 1.5 GB of memory."},
        {Reach::windowsAndSignal,
         "Lumetry asks Firefox's windows to close, as their close buttons do, so Firefox can ask about unsaved work "
         "first. Its processes without a window are sent the signal to end (SIGTERM). This frees about 1.5 GB of "
         "memory."},
        {Reach::signal,
         "Firefox is sent the signal to end (SIGTERM). It may close without asking about unsaved work, so anything "
         "unsaved may be lost. This frees about 1.5 GB of memory."},
    };
    for (const auto& [reach, sentence] : polite) {
        SCOPED_TRACE(sentence);
        EXPECT_EQ(AppQuitter::confirmation(app, false, reach),
                  (AppQuitter::Confirmation{"Quit Firefox?", sentence, "Quit", "Cancel", false}));
        EXPECT_EQ(
            AppQuitter::confirmation(app, true, reach),
            (AppQuitter::Confirmation{"Force quit Firefox?",
                                      "Anything you haven't saved in Firefox is lost. This frees 1.5 GB of memory.",
                                      "Force quit", "Cancel", true}));
    }
}

TEST(AppQuitterTest, OutcomeSentences)
{
    const AppUsage app = appOf("Slack", {1, 2, 3}, 300ull << 20);
    struct Case {
        bool force, denied;
        std::size_t alive;
        std::string message;
        bool offerForce;
    } cases[] = {
        {false, false, 0, "Quit Slack, freeing about 300 MB.", false},
        {true, true, 0, "Quit Slack, freeing about 300 MB.", false},
        {false, true, 3, "Linux doesn't let Lumetry quit Slack. It runs as another user.", false},
        {true, true, 3, "Linux doesn't let Lumetry quit Slack. It runs as another user.", false},
        {true, true, 2, "2 of Slack's processes are still running. Linux keeps them alive.", false},
        {true, false, 2, "2 of Slack's processes are still running. Linux keeps them alive.", false},
        {false, true, 1, "Slack is still open. It may be asking about unsaved work.", true},
        {false, false, 3, "Slack is still open. It may be asking about unsaved work.", true},
    };
    for (const Case& c : cases) {
        const AppQuitter::Result r = AppQuitter::outcome(app, c.force, c.denied, c.alive, 3);
        EXPECT_EQ(r.message, c.message) << c.force << c.denied << c.alive;
        EXPECT_EQ(r.offerForce, c.offerForce) << c.message;
        EXPECT_EQ(r.appID, "proc:Slack");
    }
}

TEST(AppQuitterTest, NothingLeftToSignalIsNotReportedAsAQuit)
{
    const AppUsage app = appOf("Slack", {1, 2, 3}, 300ull << 20);
    for (bool force : {false, true}) {
        const AppQuitter::Result r = AppQuitter::outcome(app, force, false, 0, 0);
        EXPECT_EQ(r.message, "Slack had already quit.");
        EXPECT_FALSE(r.offerForce);
    }
}

// The reading saw a process under a pid; by the click that process has gone
// and the pid names another one (here: a live child with a start value that
// isn't the one seen). Only processes whose pid and start value still match
// are signalled, and the sentence speaks only of those.
TEST(AppQuitterTest, APidThatNoLongerNamesTheProcessTheReadingSawIsLeftAlone)
{
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "force" : "polite");
        ChildProcess other = sleeper();
        ChildProcess own = sleeper();
        AppUsage gone = appOf("editor", {other.pid()});
        gone.pidStarts = {startOf(other.pid()) - 1};
        Harness h;
        auto result = h.quit(gone, force);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->message, "editor had already quit.");
        EXPECT_TRUE(other.running());

        AppUsage mixed = appOf("editor", {other.pid(), own.pid()});
        mixed.pidStarts[0] -= 1;
        result = h.quit(mixed, force);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->message, "Quit editor, freeing about 512 MB.");
        EXPECT_TRUE(other.running());
        EXPECT_FALSE(own.running());
    }
}

// A view's copy of the app is old: a process joined the app since. The quit
// takes the app's processes from the newest reading at the click, so it ends
// both, and claims success only once both have ended.
TEST(AppQuitterTest, TheQuitTakesTheAppFromTheNewestReading)
{
    ChildProcess first = stubborn();
    ChildProcess joined = stubborn();
    const AppUsage old = appOf("hog", {first.pid()}, 5ull << 30);
    const AppUsage now = appOf("hog", {first.pid(), joined.pid()}, 5ull << 30);
    Harness h;
    int lookups = 0;
    const AppQuitter::Reading reading = [&](const std::string& id) -> std::optional<AppUsage> {
        ++lookups;
        return id == now.id ? std::optional(now) : std::nullopt;
    };

    auto result = h.quit(old, false, reading);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message, "hog is still open. It may be asking about unsaved work.");
    EXPECT_GE(lookups, 2);  // at the click and when the quit starts

    result = h.quit(old, true, reading);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message, "Quit hog, freeing about 5.0 GB.");
    EXPECT_FALSE(first.running());
    EXPECT_FALSE(joined.running());

    // A reading without the app: the view's copy stands in, checked the same way.
    ChildProcess alone = sleeper();
    result = h.quit(appOf("solo", {alone.pid()}), true, [](const std::string&) { return std::nullopt; });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message, "Quit solo, freeing about 512 MB.");
    EXPECT_FALSE(alone.running());
}

TEST(AppQuitterTest, PoliteQuitEndsAProcessThatHonoursSigterm)
{
    ChildProcess child = sleeper();
    Harness h;
    const auto result = h.quit(appOf("sleeper", {child.pid()}), false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message, "Quit sleeper, freeing about 512 MB.");
    EXPECT_FALSE(result->offerForce);
    EXPECT_FALSE(child.running());
    EXPECT_EQ(h.asked.size(), 1u);
    EXPECT_TRUE(WIFSIGNALED(child.stop()));
}

// A process with a window is asked through it and gets no signal; one
// without a window gets SIGTERM.
TEST(AppQuitterTest, PoliteQuitAsksWindowsAndSignalsOnlyTheOthers)
{
    ChildProcess windowed = sleeper();
    ChildProcess helper = sleeper();
    Harness h;
    h.windows->shown = {windowed.pid()};
    const AppUsage app = appOf("editor", {windowed.pid(), helper.pid()});

    auto result = h.quit(app, false);
    ASSERT_TRUE(result);
    ASSERT_EQ(h.asked.size(), 1u);
    ASSERT_EQ(h.windows->requests.size(), 1u);
    EXPECT_EQ(std::set<pid_t>(h.windows->requests[0].begin(), h.windows->requests[0].end()),
              (std::set<pid_t>{windowed.pid(), helper.pid()}));
    EXPECT_TRUE(windowed.running());  // asked, not signalled: a sleep never answers a window
    EXPECT_FALSE(helper.running());
    EXPECT_EQ(result->message, "editor is still open. It may be asking about unsaved work.");
    EXPECT_TRUE(result->offerForce);

    // Forcing asks no window.
    result = h.quit(app, true);
    ASSERT_TRUE(result);
    EXPECT_EQ(h.windows->requests.size(), 1u);
    EXPECT_FALSE(windowed.running());
    EXPECT_EQ(result->message, "Quit editor, freeing about 512 MB.");
}

// What the confirmation of a polite quit says is what the quit then does,
// for an app of two processes: none, one or both with a window.
TEST(AppQuitterTest, TheConfirmationSaysWhatThePoliteQuitDoes)
{
    struct Case {
        int withWindows;  // of the two processes, the first ones
        AppQuitter::Reach said;
    };
    for (const Case c : {Case{0, AppQuitter::Reach::signal}, Case{1, AppQuitter::Reach::windowsAndSignal},
                         Case{2, AppQuitter::Reach::windows}}) {
        SCOPED_TRACE(testing::Message() << c.withWindows << " with a window");
        ChildProcess first = sleeper();
        ChildProcess second = sleeper();
        const std::vector<ChildProcess*> processes = {&first, &second};
        Harness h;
        for (int i = 0; i < c.withWindows; ++i) h.windows->shown.insert(processes[std::size_t(i)]->pid());
        const AppUsage app = appOf("editor", {first.pid(), second.pid()});
        ASSERT_TRUE(h.quit(app, false));
        ASSERT_EQ(h.asked.size(), 1u);
        EXPECT_EQ(h.asked[0].informative, AppQuitter::confirmation(app, false, c.said).informative);
        EXPECT_EQ(h.asked[0].informative.find("Ctrl+Q"), std::string::npos);
        // A sleep never answers a window: the ones asked through it run on, the others got the signal.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(processes[std::size_t(i)]->running(), i < c.withWindows) << i;
    }
}

// The row that asked is rebuilt while the confirmation is open: the app it
// held is gone (here: overwritten by another row's). The quit still speaks
// of, and signals, the app the user clicked.
TEST(AppQuitterTest, TheConfirmationKeepsItsOwnCopyOfTheApp)
{
    ChildProcess clicked = sleeper();
    ChildProcess other = sleeper();
    auto row = std::make_unique<AppUsage>(appOf("clicked", {clicked.pid()}));
    Harness h;
    h.whileAsking = [&] { *row = appOf("other", {other.pid()}); };
    h.quitter->confirmAndQuit(*row, false);
    waitFor([&] { return h.quitter->result().has_value(); }, 60000);
    ASSERT_TRUE(h.quitter->result());
    EXPECT_EQ(h.quitter->result()->appID, "proc:clicked");
    EXPECT_EQ(h.quitter->result()->message, "Quit clicked, freeing about 512 MB.");
    EXPECT_FALSE(clicked.running());
    EXPECT_TRUE(other.running());

    // Freed outright, as a deleted row is (caught by the address sanitizer).
    ChildProcess third = sleeper();
    row = std::make_unique<AppUsage>(appOf("third", {third.pid()}));
    h.whileAsking = [&] { row.reset(); };
    h.quitter->confirmAndQuit(*row, false);
    waitFor([&] { return h.quitter->result() && h.quitter->result()->appID == "proc:third"; }, 60000);
    ASSERT_TRUE(h.quitter->result());
    EXPECT_EQ(h.quitter->result()->message, "Quit third, freeing about 512 MB.");
}

// Without a confirmation of its own the quitter asks with the kit's sheet, in
// the screens' look, not a stock message box; cancelling there sends nothing.
TEST(AppQuitterTest, TheConfirmationIsTheKitSheet)
{
    ChildProcess child = sleeper();
    AppQuitter::Options options;
    options.windows = std::make_shared<FakeWindows>();
    AppQuitter quitter(std::move(options));
    QString title, action;
    bool sheet = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        poll.stop();
        auto* confirm = qobject_cast<ConfirmSheet*>(modal);
        sheet = confirm != nullptr;
        if (confirm) {
            title = confirm->titleLabel()->text();
            action = confirm->actionButton()->text();
            confirm->cancelButton()->click();
        } else {
            modal->close();
        }
    });
    poll.start(5);
    quitter.confirmAndQuit(appOf("sleeper", {child.pid()}), true);
    EXPECT_TRUE(sheet);
    EXPECT_EQ(title, "Force quit sleeper?");
    EXPECT_EQ(action, "Force quit");
    spin(50);
    EXPECT_FALSE(quitter.result());
    EXPECT_TRUE(child.running());
}

// Opened by a key, the sheet shows its ring at once where the keyboard is:
// on "Quit" for a polite quit, on "Cancel" for a force quit. Opened by a
// click it shows none until the keyboard moves.
TEST(AppQuitterTest, OpenedByAKeyTheSheetShowsItsRingAtOnce)
{
    ChildProcess child = sleeper();
    for (const bool force : {false, true}) {
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << (force ? "force quit, " : "quit, ") << (byKey ? "opened by a key" : "opened by a click"));
            AppQuitter::Options options;
            options.windows = std::make_shared<FakeWindows>();
            AppQuitter quitter(std::move(options));
            QString focused;
            std::optional<bool> ring;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* sheet = qobject_cast<ConfirmSheet*>(QApplication::activeModalWidget());
                if (!sheet || QApplication::activeWindow() != sheet) return;
                poll.stop();
                if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
                    focused = button->text();
                    ring = FocusRing::shown(*button);
                }
                sheet->cancelButton()->click();
            });
            poll.start(5);
            QWidget window;
            test::openByButton(window, "Quit", byKey,
                               [&] { quitter.confirmAndQuit(appOf("sleeper", {child.pid()}), force); });
            ASSERT_TRUE(waitFor([&] { return !poll.isActive(); }, 10000));
            EXPECT_EQ(focused, force ? "Cancel" : "Quit");
            EXPECT_EQ(ring, byKey);
        }
    }
    EXPECT_TRUE(child.running());
}

TEST(AppQuitterTest, OneThatIgnoresSigtermStaysOpenUntilForceQuit)
{
    ChildProcess child = stubborn();
    ChildProcess second = sleeper();  // a helper process of the same app, which does end
    Harness h;
    const AppUsage app = appOf("editor", {child.pid(), second.pid()});

    auto result = h.quit(app, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message, "editor is still open. It may be asking about unsaved work.");
    EXPECT_TRUE(result->offerForce);
    EXPECT_TRUE(child.running());
    EXPECT_FALSE(second.running());

    result = h.quit(app, true);
    ASSERT_TRUE(result);
    ASSERT_EQ(h.asked.size(), 2u);
    EXPECT_EQ(h.asked[1].title, "Force quit editor?");
    EXPECT_EQ(result->message, "Quit editor, freeing about 512 MB.");
    EXPECT_FALSE(child.running());
}

TEST(AppQuitterTest, CancelChangesNothing)
{
    ChildProcess child = sleeper();
    Harness h;
    h.answer = false;
    int changes = 0;
    QObject::connect(h.quitter.get(), &AppQuitter::changed, [&] { ++changes; });
    h.quitter->confirmAndQuit(appOf("sleeper", {child.pid()}), false);
    spin(100);
    EXPECT_EQ(h.asked.size(), 1u);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(h.quitter->result());
    EXPECT_TRUE(h.quitter->working().empty());
    EXPECT_TRUE(child.running());
}

TEST(AppQuitterTest, RefusesWithoutAskingOrSignalling)
{
    ChildProcess child = sleeper();
    // A process whose kernel name is an essential one, started through a link of that name.
    QTemporaryDir dir;
    const std::string link = dir.filePath("pipewire").toStdString();
    std::filesystem::create_symlink("/bin/sleep", link);
    ChildProcess essentialChild({link, "60"});
    ASSERT_TRUE(essentialChild.waitForName("pipewire"));

    Harness h;
    const std::int32_t own = h.quitter->ownPID();
    AppUsage noStarts = appOf("unsure", {child.pid()});
    noStarts.pidStarts.clear();
    const std::string partOf = " is part of the system. Quitting it can log you out or it starts again straight away.";
    struct Case {
        AppUsage app;
        std::string message;
    } cases[] = {
        {appOf("ghost", {}), "Lumetry can't tell which processes belong to ghost."},
        {noStarts, "Lumetry can't tell which processes belong to unsure."},
        {appOf("lumetry-helper", {child.pid(), own}), "This is Lumetry. Use Quit Lumetry in its tray panel."},
        {appOf("gnome-shell", {child.pid()}), "gnome-shell" + partOf},
        {appOf("helper", {child.pid(), essentialChild.pid()}), "helper" + partOf},
        {appOf("init-ish", {child.pid(), 1}), "init-ish" + partOf},
        {appOf("group", {child.pid(), 0}), "group" + partOf},
        {appOf("everyone", {child.pid(), -1}), "everyone" + partOf},
    };
    for (const Case& c : cases) {
        h.quitter->confirmAndQuit(c.app, false);
        spin(30);
        ASSERT_TRUE(h.quitter->result()) << c.message;
        EXPECT_EQ(h.quitter->result()->message, c.message);
        EXPECT_FALSE(h.quitter->result()->offerForce);
        EXPECT_EQ(h.quitter->result()->appID, c.app.id);
    }
    EXPECT_TRUE(h.asked.empty());
    EXPECT_TRUE(h.quitter->working().empty());
    EXPECT_TRUE(child.running());
    EXPECT_TRUE(essentialChild.running());
}

TEST(AppQuitterTest, ProcessHandleLeavesAPidThatNamesAnotherProcessAlone)
{
    ChildProcess child = sleeper();
    const auto seen = ProcessHandle::look(child.pid());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, "sleep");
    EXPECT_EQ(seen->executableName, "sleep");

    // The pid as it was held by an earlier process with another start time.
    ProcessHandle earlier(ProcessIdentity{child.pid(), seen->identity.startTicks - 1});
    EXPECT_FALSE(earlier.hasPidfd());
    EXPECT_FALSE(earlier.alive());
    EXPECT_EQ(earlier.send(SIGKILL), ProcessHandle::Sent::ended);
    EXPECT_TRUE(child.running());

    ProcessHandle same(seen->identity);
    EXPECT_TRUE(same.alive());
    EXPECT_EQ(same.send(SIGKILL), ProcessHandle::Sent::delivered);
    EXPECT_TRUE(waitFor([&] { return !child.running(); }));
    EXPECT_FALSE(same.alive());
    EXPECT_EQ(same.send(SIGKILL), ProcessHandle::Sent::ended);
}

TEST(AppQuitterTest, NeverSignalsInitOurselvesOrProcessGroups)
{
    for (pid_t pid : {-1, 0, 1, getpid()}) {
        ProcessHandle h(ProcessIdentity{pid, 0});
        EXPECT_EQ(h.send(0), ProcessHandle::Sent::ended) << pid;
    }
    // Even with the right start time.
    const auto self = ProcessHandle::look(getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(ProcessHandle(self->identity).send(0), ProcessHandle::Sent::ended);
}

// The pid the user clicked is freed while the confirmation is up, and a new
// process gets the same pid: the quit must leave the newcomer alone.
TEST(AppQuitterTest, APidReusedBetweenTheClickAndTheSignalIsLeftAlone)
{
    std::ofstream probe("/proc/sys/kernel/ns_last_pid", std::ios::app);
    if (!probe) GTEST_SKIP() << "cannot choose the next pid here (needs CAP_SYS_ADMIN)";
    probe.close();

    auto clicked = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sleep", "60"});
    const pid_t pid = clicked->pid();
    std::unique_ptr<ChildProcess> newcomer;
    Harness h;
    h.whileAsking = [&] {
        clicked->stop();
        // Other processes of the machine may take the pid first: try a few times.
        for (int attempt = 0; attempt < 50 && !newcomer; ++attempt) {
            std::ofstream next("/proc/sys/kernel/ns_last_pid");
            next << (pid - 1);
            next.close();
            auto candidate = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sleep", "60"});
            if (candidate->pid() == pid) newcomer = std::move(candidate);
        }
    };
    const auto result = h.quit(appOf("sleeper", {pid}), true);
    if (!newcomer) GTEST_SKIP() << "the pid was never handed out again";
    ASSERT_TRUE(result);
    EXPECT_TRUE(newcomer->running());
    EXPECT_EQ(result->message, "sleeper had already quit.");
}

// Run as root, the test drops to another user in a child to ask a process of
// root's: the signal is refused and the process counts as alive.
TEST(AppQuitterTest, AnotherUsersProcessIsDeniedNotEnded)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ChildProcess target = sleeper();
    const auto seen = ProcessHandle::look(target.pid());
    ASSERT_TRUE(seen);
    const pid_t helper = fork();
    ASSERT_GE(helper, 0);
    if (helper == 0) {
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(10);
        ProcessHandle h(seen->identity);
        if (h.send(SIGTERM) != ProcessHandle::Sent::denied) _exit(11);
        if (h.send(SIGKILL) != ProcessHandle::Sent::denied) _exit(12);
        if (!h.alive()) _exit(13);
        _exit(0);
    }
    int status = 0;
    waitpid(helper, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(target.running());
}
