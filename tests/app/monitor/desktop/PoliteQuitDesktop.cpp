// The polite quit on a real X server (started by polite-quit.sh, with and
// without a window manager): windows are asked to close, other processes get
// SIGTERM, and a window that stays open is offered a force quit.
// LUMETRY_CLOSE_RECORDER names the test window program; LUMETRY_EXPECT_ROUTE
// is "windowManager" or "direct".
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../ChildProcess.h"
#include "app/live/WaitFor.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/X11WindowCloser.h"
#include "probe/linux/ProcessHandle.h"

using namespace lumetry;

namespace {

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string contents(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One run of the recorder in `mode`, writing to its own file.
struct Recorder {
    std::string file;
    ChildProcess process;

    // `claimed`: the pid its window's _NET_WM_PID says instead of its own.
    // `display`: the one it connects to instead of $DISPLAY.
    Recorder(const QTemporaryDir& dir, const std::string& mode, std::optional<pid_t> claimed = std::nullopt,
             const std::string& name = {}, const std::string& display = {})
        : file(dir.filePath(QString::fromStdString(name.empty() ? mode : name)).toStdString()),
          process(arguments(file, mode, claimed, display))
    {}
    static std::vector<std::string> arguments(const std::string& file, const std::string& mode,
                                              std::optional<pid_t> claimed, const std::string& display)
    {
        std::vector<std::string> out;
        // env execs the recorder in its own process: the pid stays the recorder's.
        if (!display.empty()) out = {"/usr/bin/env", "DISPLAY=" + display};
        for (const std::string& a : {env("LUMETRY_CLOSE_RECORDER"), file, mode}) out.push_back(a);
        if (claimed) out.push_back(std::to_string(*claimed));
        return out;
    }
    bool shown() const
    {
        const std::string text = contents(file);
        return text.find("mapped") != std::string::npos || text.find("ready") != std::string::npos;
    }
};

AppUsage appOf(const std::string& name, std::vector<std::int32_t> pids)
{
    // Each pid with the start value a reading of now gives it.
    std::vector<std::uint64_t> starts;
    for (std::int32_t pid : pids) {
        const auto seen = ProcessHandle::look(pid);
        starts.push_back(seen ? seen->identity.startTicks : 0);
    }
    return AppUsage{.id = "proc:" + name,
                    .name = name,
                    .detail = name,
                    .processCount = int(pids.size()),
                    .footprintBytes = 100ull << 20,
                    .pids = std::move(pids),
                    .pidStarts = std::move(starts)};
}

struct Quitter {
    std::shared_ptr<X11WindowCloser> windows = std::make_shared<X11WindowCloser>();
    std::vector<AppQuitter::Confirmation> asked;
    std::unique_ptr<AppQuitter> quitter;

    Quitter()
    {
        AppQuitter::Options options;
        options.confirm = [this](const AppQuitter::Confirmation& c) {
            asked.push_back(c);
            return true;
        };
        options.watchIntervalMs = 50;
        options.windows = windows;
        quitter = std::make_unique<AppQuitter>(std::move(options));
    }

    std::optional<AppQuitter::Result> quit(const AppUsage& app, bool force)
    {
        quitter->confirmAndQuit(app, force);
        waitFor([&] { return !quitter->working().empty(); }, 2000);
        waitFor([&] { return quitter->working().empty() && quitter->result(); }, 60000);
        return quitter->result();
    }
};

X11WindowCloser::Route expectedRoute()
{
    return env("LUMETRY_EXPECT_ROUTE") == "windowManager" ? X11WindowCloser::Route::windowManager
                                                          : X11WindowCloser::Route::direct;
}

class PoliteQuitDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (env("DISPLAY").empty() || env("LUMETRY_CLOSE_RECORDER").empty())
            GTEST_SKIP() << "runs on the X server of polite-quit.sh";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

}  // namespace

// The app's window receives the close request, not SIGTERM, and ends; its
// process without a window gets SIGTERM, as the confirmation said.
TEST_F(PoliteQuitDesktop, TheWindowIsAskedToCloseAndTheWindowlessProcessGetsSigterm)
{
    Recorder window(dir, "obey");
    Recorder helper(dir, "windowless");
    Quitter q;
    ASSERT_TRUE(waitFor([&] { return window.shown() && helper.shown(); }));
    ASSERT_TRUE(waitFor([&] { return q.windows->withWindows({window.process.pid()}).size() == 1; }));
    EXPECT_TRUE(q.windows->withWindows({helper.process.pid()}).empty());

    const auto result = q.quit(appOf("editor", {window.process.pid(), helper.process.pid()}), false);
    ASSERT_TRUE(result);
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_EQ(q.asked[0].informative,
              "Lumetry asks editor's windows to close, as their close buttons do, so editor can ask about unsaved "
              "work first. Its processes without a window are sent the signal to end (SIGTERM). This frees about "
              "100 MB of memory.");
    EXPECT_EQ(result->message, "Quit editor, freeing about 100 MB.");
    EXPECT_EQ(contents(window.file), "mapped\nclose\n");
    EXPECT_EQ(contents(helper.file), "ready\nsigterm\n");
    EXPECT_EQ(q.windows->lastRoute(), expectedRoute());
    EXPECT_TRUE(WIFEXITED(window.process.stop()));
}

// A window that stays open after the request (a save dialog, say) is offered
// a force quit after the watch, and the force quit ends it.
TEST_F(PoliteQuitDesktop, AWindowThatStaysOpenIsOfferedForceQuit)
{
    Recorder window(dir, "ignore");
    Quitter q;
    ASSERT_TRUE(waitFor([&] { return q.windows->withWindows({window.process.pid()}).size() == 1; }));
    const AppUsage app = appOf("writer", {window.process.pid()});

    auto result = q.quit(app, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message, "writer is still open. It may be asking about unsaved work.");
    EXPECT_TRUE(result->offerForce);
    EXPECT_TRUE(window.process.running());
    EXPECT_EQ(contents(window.file), "mapped\nclose\n");

    result = q.quit(app, true);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message, "Quit writer, freeing about 100 MB.");
    EXPECT_FALSE(window.process.running());
    EXPECT_EQ(contents(window.file), "mapped\nclose\n");  // SIGKILL, no second request
}

// Windows that can't be asked (no WM_DELETE_WINDOW, or made on another
// machine, where its pid means another process): the process gets SIGTERM,
// and the confirmation says so.
TEST_F(PoliteQuitDesktop, AWindowThatCantBeAskedLeavesTheSignal)
{
    for (const char* mode : {"nodelete", "elsewhere"}) {
        Recorder window(dir, mode);
        Quitter q;
        ASSERT_TRUE(waitFor([&] { return window.shown(); })) << mode;
        EXPECT_TRUE(q.windows->withWindows({window.process.pid()}).empty()) << mode;
        const auto result = q.quit(appOf(mode, {window.process.pid()}), false);
        ASSERT_TRUE(result) << mode;
        ASSERT_EQ(q.asked.size(), 1u);
        EXPECT_NE(q.asked[0].informative.find("is sent the signal to end (SIGTERM)"), std::string::npos) << mode;
        EXPECT_EQ(contents(window.file), "mapped\nsigterm\n") << mode;
        EXPECT_EQ(q.windows->lastRoute(), X11WindowCloser::Route::none) << mode;
    }
}

// _NET_WM_PID is a pid of the window owner's own pid namespace. A window whose
// _NET_WM_PID happens to be the target's pid belongs to another program: it
// is left alone and the target, which has no window, gets SIGTERM. A window
// whose _NET_WM_PID is a number of its sandbox (2 here) is still its own
// process's window, as the X server knows: it is asked to close.
TEST_F(PoliteQuitDesktop, AWindowIsItsOwnProcessesAsTheXServerKnowsNotAsItsNetWmPidSays)
{
    Recorder target(dir, "windowless");
    ASSERT_TRUE(waitFor([&] { return target.shown(); }));
    Recorder other(dir, "obey", target.process.pid(), "other");
    Recorder sandboxed(dir, "obey", 2, "sandboxed");
    Quitter q;
    ASSERT_TRUE(waitFor([&] { return other.shown() && sandboxed.shown(); }));
    // Listed: both windows are found by their processes, or (as a reading by
    // _NET_WM_PID alone would have it) the other window by the target's pid.
    const auto found = [&](pid_t pid) { return !q.windows->withWindows({pid}).empty(); };
    ASSERT_TRUE(waitFor(
        [&] { return (found(sandboxed.process.pid()) && found(other.process.pid())) || found(target.process.pid()); }));
    EXPECT_TRUE(q.windows->withWindows({target.process.pid()}).empty());
    EXPECT_EQ(q.windows->withWindows({other.process.pid()}), std::set<pid_t>{other.process.pid()});

    auto result = q.quit(appOf("target", {target.process.pid()}), false);
    ASSERT_TRUE(result);
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_NE(q.asked[0].informative.find("is sent the signal to end (SIGTERM)"), std::string::npos);
    EXPECT_EQ(contents(target.file), "ready\nsigterm\n");
    EXPECT_EQ(contents(other.file), "mapped\n");
    EXPECT_TRUE(other.process.running());

    result = q.quit(appOf("sandboxed", {sandboxed.process.pid()}), false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message, "Quit sandboxed, freeing about 100 MB.");
    EXPECT_EQ(contents(sandboxed.file), "mapped\nclose\n");
    EXPECT_EQ(q.windows->lastRoute(), expectedRoute());
    EXPECT_EQ(contents(other.file), "mapped\n");
}

// A program on this machine that reaches the server over TCP (DISPLAY=
// localhost:N) is one the server can't name by its process, so its window's
// _NET_WM_PID may say any pid, here the target's. Where the server answers
// X-Resource such a window is nobody's: it is never asked, and the target,
// which has no window, gets SIGTERM.
TEST_F(PoliteQuitDesktop, AWindowTheServerCantNameIsNeverAsked)
{
    const std::string tcp = env("LUMETRY_TCP_DISPLAY");
    if (tcp.empty()) GTEST_SKIP() << "needs the X server on TCP as well (polite-quit.sh)";
    Recorder target(dir, "windowless");
    ASSERT_TRUE(waitFor([&] { return target.shown(); }));
    Recorder remote(dir, "obey", target.process.pid(), "remote", tcp);
    Recorder named(dir, "obey", std::nullopt, "named");
    Quitter q;
    ASSERT_TRUE(waitFor([&] { return remote.shown() && named.shown(); }));
    // Both windows are up and searched: the one the server names is found.
    ASSERT_TRUE(waitFor([&] { return !q.windows->withWindows({named.process.pid()}).empty(); }));
    EXPECT_TRUE(q.windows->withWindows({target.process.pid()}).empty());
    EXPECT_TRUE(q.windows->withWindows({remote.process.pid()}).empty());

    const auto result = q.quit(appOf("target", {target.process.pid()}), false);
    ASSERT_TRUE(result);
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_NE(q.asked[0].informative.find("is sent the signal to end (SIGTERM)"), std::string::npos);
    EXPECT_EQ(contents(target.file), "ready\nsigterm\n");
    EXPECT_EQ(contents(remote.file), "mapped\n");
    EXPECT_TRUE(remote.process.running());
    EXPECT_EQ(q.windows->lastRoute(), X11WindowCloser::Route::none);
}
