// The handler of SIGTERM, SIGINT and SIGHUP, each case in a child process of
// its own standing in for the application: what catchThem() sets up lasts
// for the whole process.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "app/entry/QuitSignals.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry::quit_signals_test {
namespace {

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The body's answer in a child process, or the child's end as words.
std::string inAChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0) return "no child could be made";
    if (pid == 0) ::_exit(body());
    const std::optional<int> status = testing::reapWithin(pid, std::chrono::seconds(30));
    if (!status) return "ran past 30 s";
    if (WIFSIGNALED(*status)) return "ended on signal " + std::to_string(WTERMSIG(*status));
    return "answered " + std::to_string(WEXITSTATUS(*status));
}
const std::string fine = "answered 0";

std::set<int> openDescriptors()
{
    std::set<int> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return fds;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::stoi(entry->d_name);
        if (fd != ::dirfd(dir)) fds.insert(fd);
    }
    ::closedir(dir);
    return fds;
}

// The wake-up pipe's ends that catchThem() opens, read end first; -1 for
// an end it didn't open.
struct WakeUpPipe {
    int read = -1;
    int write = -1;
};
WakeUpPipe catchThem()
{
    const std::set<int> before = openDescriptors();
    QuitSignals::catchThem();
    WakeUpPipe pipe;
    for (const int fd : openDescriptors()) {
        if (before.count(fd) != 0) continue;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0) continue;
        ((flags & O_ACCMODE) == O_RDONLY ? pipe.read : pipe.write) = fd;
    }
    return pipe;
}

// Whether the pipe holds a wake-up: the event loop would quit the application.
bool woken(const WakeUpPipe& pipe)
{
    pollfd ready{pipe.read, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1;
}

sighandler_t actionOf(int signal)
{
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

// Waits up to ten seconds for `done`.
bool within10s(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether thread `tid` of this process waits in read().
bool readingNow(pid_t tid)
{
    std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return syscall >> number && number == SYS_read;
}

// A signal the starter ignored (nohup sets SIGHUP so, a shell starting a
// program in the background SIGINT) stays ignored, not for a moment caught:
// one arriving then would quit Lumetry later. Another thread watches the
// signal's action all through catchThem(), in many starts, as a signal could
// arrive at any moment of it.
TEST(QuitSignals, OneItsStarterIgnoredIsNeverCaughtNotEvenForAMoment)
{
    for (const int ignored : endingSignals) {
        SCOPED_TRACE("signal " + std::to_string(ignored));
        for (int start = 0; start < 100; ++start) {
            const std::string answer = inAChild([ignored] {
                std::signal(ignored, SIG_IGN);
                std::atomic<bool> stop{false}, caught{false};
                std::atomic<long> looks{0};
                std::thread watcher([&] {
                    while (!stop) {
                        if (actionOf(ignored) != SIG_IGN) caught = true;
                        ++looks;
                    }
                });
                // The watcher looks before, all through and after.
                const bool watching = within10s([&] { return looks > 100; });
                const WakeUpPipe pipe = catchThem();
                const long then = looks;
                const bool watched = within10s([&] { return looks > then + 100; });
                stop = true;
                watcher.join();
                if (!watching || !watched) return 1;
                if (pipe.read < 0) return 2;
                if (caught) return 3;
                // The other two are caught.
                for (const int other : endingSignals)
                    if (other != ignored && (actionOf(other) == SIG_DFL || actionOf(other) == SIG_IGN)) return 4;
                std::raise(ignored);
                return woken(pipe) ? 5 : 0;
            });
            ASSERT_EQ(answer, fine) << "start " << start
                                    << " (3: caught for a moment, 4: another not caught, 5: caught after all)";
        }
    }
}

// A child Lumetry forks to start a program, signalled before it runs that
// program (the session ending sends SIGTERM to all), ends as it would have
// and never wakes the application it was forked from.
TEST(QuitSignals, AForkedChildSignalledBeforeItRunsItsProgramEndsAndLeavesLumetryRunning)
{
    for (const int signal : endingSignals) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        const std::string answer = inAChild([signal] {
            const WakeUpPipe pipe = catchThem();
            if (pipe.read < 0) return 1;
            int go[2];
            if (::pipe(go) != 0) return 2;
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(go[1]);
                // Waits for its go ahead, then runs its program.
                char byte;
                while (::read(go[0], &byte, 1) < 0) {}
                ::execl("/bin/true", "true", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::close(go[0]);
            ::kill(child, signal);
            ::close(go[1]);
            const std::optional<int> status = testing::reapWithin(child, std::chrono::seconds(10));
            if (woken(pipe)) return 4;
            return status && WIFSIGNALED(*status) && WTERMSIG(*status) == signal ? 0 : 3;
        });
        EXPECT_EQ(answer, fine) << "(4: the child woke Lumetry, 3: it didn't end on the signal)";
    }
}

// A program Lumetry starts gets neither end of the wake-up pipe: writing
// there would quit Lumetry, and it keeps a pipe Lumetry thinks its own.
TEST(QuitSignals, ProgramsItStartsGetNoEndOfTheWakeUpPipe)
{
    const std::string answer = inAChild([] {
        const WakeUpPipe pipe = catchThem();
        if (pipe.read < 0 || pipe.write < 0) return 1;
        struct stat st {};
        if (::fstat(pipe.read, &st) != 0) return 2;
        const std::string ours = "pipe:[" + std::to_string(st.st_ino) + "]";
        int out[2];
        if (::pipe(out) != 0) return 3;
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::execl("/bin/ls", "ls", "-l", "/proc/self/fd", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string listed;
        char bytes[4096];
        for (ssize_t n; (n = ::read(out[0], bytes, sizeof bytes)) != 0;)
            if (n > 0) listed.append(bytes, std::size_t(n));
        const std::optional<int> status = testing::reapWithin(child, std::chrono::seconds(10));
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0 || listed.empty()) return 4;
        return listed.find(ours) == std::string::npos ? 0 : 5;
    });
    EXPECT_EQ(answer, fine) << "(5: the started program holds the wake-up pipe)";
}

// A signal handled on a thread waiting in a read (the worker reading
// /proc, SQLite's) lets that read go on rather than fail with EINTR, which
// no reader here expects.
TEST(QuitSignals, AnotherThreadsReadGoesOnWhenASignalArrives)
{
    for (const int signal : endingSignals) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        const std::string answer = inAChild([signal] {
            int data[2];
            if (::pipe(data) != 0) return 2;
            const WakeUpPipe pipe = catchThem();
            if (pipe.read < 0) return 1;
            std::atomic<pid_t> tid{0};
            ssize_t got = 0;
            int error = 0;
            char byte = 0;
            std::thread reader([&] {
                tid = pid_t(::syscall(SYS_gettid));
                got = ::read(data[0], &byte, 1);
                error = errno;
            });
            const bool reading = within10s([&] { return tid != 0 && readingNow(tid); });
            if (reading) ::syscall(SYS_tgkill, ::getpid(), tid.load(), signal);
            // The byte comes once the handler has run.
            const bool handled = reading && within10s([&] { return woken(pipe); });
            const bool written = ::write(data[1], "x", 1) == 1;
            reader.join();
            if (!handled || !written) return 3;
            if (got != 1) return error == EINTR ? 4 : 5;
            return byte == 'x' ? 0 : 6;
        });
        EXPECT_EQ(answer, fine) << "(4: the read failed with EINTR)";
    }
}

}  // namespace
}  // namespace lumetry::quit_signals_test
