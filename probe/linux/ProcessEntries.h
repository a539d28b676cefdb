#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/health/ProcessSample.h"
#include "probe/FileSource.h"
#include "probe/linux/DesktopEntries.h"

namespace lumetry {

// The desktop entry of each process, looked for in this order: the systemd
// scope or service its desktop started it in (/proc/PID/cgroup), the entry
// GIO says launched it (GIO_LAUNCHED_DESKTOP_FILE, this user's processes
// only), then the entry that runs its program. What a process's files say is
// read once per process life; the entries' folders are looked at again at
// most every `recheckSeconds`, and a change there names every process anew.
class ProcessEntries {
public:
    // `files` must outlive this.
    ProcessEntries(const FileSource& files, std::string procRoot, DesktopRoots roots, double recheckSeconds = 5);

    // Sets the `entry` of each sample.
    void assign(std::vector<ProcessSample>& samples);

    const DesktopEntries& entries() const { return entries_; }
    std::size_t cachedProcesses() const { return processes_.size(); }

    // The desktop-file ids a /proc/PID/cgroup text may name, most likely
    // first: from app-[LAUNCHER-]ID-N.scope and app-[LAUNCHER-]ID@N.service,
    // the id's escapes (\x2d for "-") undone.
    static std::vector<std::string> scopeIds(std::string_view cgroup);

private:
    // What one process's files said, and the entry found with them.
    struct Known {
        std::uint64_t started = 0;
        std::string path;
        std::vector<std::string> scopeIds;
        std::optional<std::string> launchedFile;
        std::uint64_t generation = 0;  // of the entries `entry` was found in
        std::shared_ptr<const AppEntry> entry;
        std::uint64_t seen = 0;
    };

    void learn(Known& known, const ProcessSample& sample);
    std::shared_ptr<const AppEntry> find(const Known& known, const ProcessSample& sample);

    const FileSource& files_;
    std::string root_;
    DesktopEntries entries_;
    std::chrono::duration<double> recheck_;
    std::chrono::steady_clock::time_point lastCheck_;
    unsigned uid_;
    std::unordered_map<std::int32_t, Known> processes_;
    std::uint64_t reading_ = 0;
    std::string text_, dir_;
};

}  // namespace lumetry
