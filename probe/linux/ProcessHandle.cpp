#include "probe/linux/ProcessHandle.h"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

#include "probe/FileSource.h"
#include "probe/linux/ProcLink.h"
#include "probe/linux/ProcStat.h"

namespace lumetry {
namespace {

struct StatLine {
    std::string comm;
    bool ended = false;
    std::uint64_t startTicks = 0;
};

std::optional<StatLine> readStat(const std::string& procRoot, pid_t pid)
{
    std::string text;
    if (!FileSource().read(procRoot + "/" + std::to_string(pid) + "/stat", text)) return std::nullopt;
    const std::optional<ProcStat::Fields> stat = ProcStat::parse(text);
    if (!stat) return std::nullopt;
    return StatLine{std::string(stat->comm), ProcStat::ended(*stat), stat->starttime};
}

// Through syscall(): the C library's wrappers are missing or undeclared for
// C++ on some systems. Fails with ENOSYS on kernels before 5.3.
int pidfdOpen(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0u)); }
int pidfdSendSignal(int fd, int signal) { return int(::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0u)); }

// Never our own process, init or the process groups that pids 0 and below name.
bool signallable(pid_t pid) { return pid > 1 && pid != getpid(); }

}  // namespace

std::optional<ProcessHandle::Seen> ProcessHandle::look(pid_t pid, const std::string& procRoot)
{
    if (pid <= 0) return std::nullopt;
    const std::optional<StatLine> stat = readStat(procRoot, pid);
    // A process that has ended but is not yet reaped has done all it will do.
    if (!stat || stat->ended) return std::nullopt;
    Seen seen{.identity = {pid, stat->startTicks}, .name = stat->comm};
    std::string target;
    if (FileSource().readLink(procRoot + "/" + std::to_string(pid) + "/exe", target)) {
        target.resize(ProcLink::withoutDeleted(target).size());
        seen.executableName = target.substr(target.rfind('/') + 1);
    }
    return seen;
}

ProcessHandle::ProcessHandle(ProcessIdentity who, std::string procRoot) : who_(who), procRoot_(std::move(procRoot))
{
    if (!signallable(who_.pid)) return;
    // The pidfd names whichever process holds the pid when it is opened, so it
    // is kept only when the same process held it before and after.
    const int fd = pidfdOpen(who_.pid);
    if (fd < 0) return;  // gone already, or a kernel without pidfds
    pidfd_ = fd;
    if (!alive()) close();
}

ProcessHandle::~ProcessHandle() { close(); }

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : who_(other.who_), procRoot_(std::move(other.procRoot_)), pidfd_(std::exchange(other.pidfd_, -1))
{}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    if (this != &other) {
        close();
        who_ = other.who_;
        procRoot_ = std::move(other.procRoot_);
        pidfd_ = std::exchange(other.pidfd_, -1);
    }
    return *this;
}

void ProcessHandle::close()
{
    if (pidfd_ >= 0) ::close(pidfd_);
    pidfd_ = -1;
}

bool ProcessHandle::alive() const
{
    if (who_.pid <= 0) return false;
    const std::optional<StatLine> stat = readStat(procRoot_, who_.pid);
    if (!stat || stat->startTicks != who_.startTicks || stat->ended) return false;
    // Start times count in clock ticks, so a pid reused within one tick looks
    // the same; the pidfd still knows its own process has gone.
    return pidfd_ < 0 || pidfdSendSignal(pidfd_, 0) == 0 || errno == EPERM;
}

ProcessHandle::Sent ProcessHandle::send(int signal) const
{
    if (!signallable(who_.pid) || !alive()) return Sent::ended;
    const int rc = pidfd_ >= 0 ? pidfdSendSignal(pidfd_, signal) : ::kill(who_.pid, signal);
    if (rc == 0) return Sent::delivered;
    return errno == EPERM ? Sent::denied : Sent::ended;
}

}  // namespace lumetry
