#include "app/entry/QuitSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

namespace lumetry::QuitSignals {
namespace {

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

int wakeRead = -1;
int wakeWrite = -1;
pid_t catchingPid = 0;
volatile std::sig_atomic_t firstCaught = 0;

void onEndingSignal(int signal)
{
    // A child forked but not yet running its own program ends as it would have.
    if (::getpid() != catchingPid) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    const int saved = errno;
    if (firstCaught == 0) firstCaught = signal;
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

}  // namespace

void catchThem()
{
    int fds[2];
    // Without the pipe the signals keep their default action.
    if (wakeWrite >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wakeRead = fds[0];
    wakeWrite = fds[1];
    catchingPid = ::getpid();
    struct sigaction action = {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : endingSignals) sigaddset(&action.sa_mask, signal);
    // Other threads' reads and waits go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : endingSignals) {
        // One the starter set aside (nohup) stays aside, not caught even for
        // a moment: one arriving then would quit the application.
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void quitWith(QObject* owner, std::function<void()> quit)
{
    if (wakeRead < 0) return;
    auto* notifier = new QSocketNotifier(wakeRead, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [quit = std::move(quit)] {
        char bytes[64];
        while (::read(wakeRead, bytes, sizeof bytes) > 0) {}
        quit();
    });
}

void release()
{
    for (int signal : endingSignals) {
        struct sigaction now = {};
        ::sigaction(signal, nullptr, &now);
        if (now.sa_handler == onEndingSignal) std::signal(signal, SIG_DFL);
    }
    if (firstCaught != 0) std::raise(firstCaught);
}

}  // namespace lumetry::QuitSignals
