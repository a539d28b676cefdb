#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/Date.h"
#include "core/health/ProcessSample.h"
#include "probe/FileSource.h"
#include "probe/ProcessIdentityCache.h"

namespace lumetry {

// Every process of /proc with its usage counters, read anew each time, and
// its identity, read once per process lifetime.
class ProcessReader {
public:
    // `files` must outlive the reader. The usage files of up to
    // `keptProcesses` processes stay open between readings (three descriptors
    // each); by default as many as half the descriptors the program may open.
    explicit ProcessReader(const FileSource& files, std::string procRoot = "/proc", long ticksPerSecond = 0,
                           std::size_t keptProcesses = 0);

    // One sample per process whose stat and status could be read, in the
    // order /proc lists them; a process that vanishes mid-read is left out.
    // Start times need the boot time; without it they are absent.
    std::vector<ProcessSample> read(std::optional<Date> bootTime);

    std::size_t cachedIdentities() const { return identities_.size(); }
    std::size_t keptProcesses() const { return kept_.size(); }

    // Every kernel thread gets this name and no path, so they show as one row.
    static constexpr const char* kernelThreadName = "kthreadd";

private:
    ProcessDetails makeIdentity(const std::string& dir, std::string_view comm, bool kernelThread, std::uint64_t started,
                                std::optional<Date> bootTime);

    // A process's usage files, held open while it lives.
    struct Kept {
        KeptFile stat, status, io;
        std::uint64_t generation = 0;
        // Another user's io is refused for as long as the process runs the
        // same program: not asked again each reading.
        bool ioRefused = false;
    };

    const FileSource& files_;
    std::string root_;
    std::uint64_t ticksPerSecond_;
    std::size_t keptLimit_;
    ProcessIdentityCache identities_;
    std::unordered_map<std::int32_t, Kept> kept_;
    std::uint64_t generation_ = 0;
    std::vector<std::string> names_;
    std::string dir_, path_, stat_, status_, io_, scratch_;
};

}  // namespace lumetry
