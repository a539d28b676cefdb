#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace lumetry {

// Who a pid named at one moment: the pid with its start time in clock ticks
// since boot (field 22 of /proc/PID/stat). A pid alone is not an identity:
// the kernel hands it to a new process once the old one is gone.
struct ProcessIdentity {
    pid_t pid = 0;
    std::uint64_t startTicks = 0;

    bool operator==(const ProcessIdentity&) const = default;
};

// One process as the user saw it when asking to quit it. Every signal goes
// only to that very process: through a pidfd where the kernel has them, and
// after checking that the pid still names the same start time otherwise.
class ProcessHandle {
public:
    // The live process behind `pid` now, with its command name; none when
    // there is none (or it has already ended and waits to be reaped).
    struct Seen {
        ProcessIdentity identity;
        std::string name;            // the kernel's short name (comm)
        std::string executableName;  // file name of /proc/PID/exe; empty when refused
    };
    static std::optional<Seen> look(pid_t pid, const std::string& procRoot = "/proc");

    // Holds `who`; opens a pidfd only while the pid still names that process.
    explicit ProcessHandle(ProcessIdentity who, std::string procRoot = "/proc");
    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    const ProcessIdentity& identity() const { return who_; }
    bool hasPidfd() const { return pidfd_ >= 0; }

    enum class Sent {
        delivered,
        ended,   // the process is gone, or its pid now names another process: nothing sent
        denied,  // it belongs to another user
    };
    Sent send(int signal) const;

    // Still running: the pid names the same process and it has not ended.
    // A process of another user counts as alive.
    bool alive() const;

private:
    void close();

    ProcessIdentity who_;
    std::string procRoot_;
    int pidfd_ = -1;
};

}  // namespace lumetry
