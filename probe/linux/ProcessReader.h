#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/health/Date.h"
#include "core/health/ProcessSample.h"
#include "probe/FileSource.h"
#include "probe/ProcessIdentityCache.h"

namespace lumetry {

// Every process of /proc with its usage counters, read anew each time, and
// its identity, read once per process lifetime.
class ProcessReader {
public:
    // `files` must outlive the reader.
    explicit ProcessReader(const FileSource& files, std::string procRoot = "/proc", long ticksPerSecond = 0);

    // One sample per process whose stat and status could be read, in the
    // order /proc lists them; a process that vanishes mid-read is left out.
    // Start times need the boot time; without it they are absent.
    std::vector<ProcessSample> read(std::optional<Date> bootTime);

    std::size_t cachedIdentities() const { return identities_.size(); }

    // Every kernel thread gets this name and no path, so they show as one row.
    static constexpr const char* kernelThreadName = "kthreadd";

private:
    ProcessIdentity makeIdentity(const std::string& dir, std::string_view comm, bool kernelThread,
                                 std::uint64_t started, std::optional<Date> bootTime);

    const FileSource& files_;
    std::string root_;
    std::uint64_t ticksPerSecond_;
    ProcessIdentityCache identities_;
    std::vector<std::string> names_;
    std::string stat_, status_, io_, scratch_;
};

}  // namespace lumetry
