#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/health/ProcessSample.h"
#include "probe/FileSource.h"
#include "probe/linux/InstalledApps.h"
#include "probe/linux/LaunchVariables.h"

namespace lumetry {

// Which app each process is: the one answer the Monitor, the quick clean and
// every other part of the app go by. The desktop entry is looked for in this
// order: the systemd scope or service its desktop started it in
// (/proc/PID/cgroup), the entry GIO says launched it
// (GIO_LAUNCHED_DESKTOP_FILE) or the Flatpak app it runs in (FLATPAK_ID),
// both for this user's processes only, then the entry that runs its program,
// which for a script interpreter is the script it runs. Every other entry
// that claims the program at the best rank is kept beside it (all of them
// where they tie and none names it), for what asks whether an app is open. A
// script run by a relative name that the process's working folder no longer
// holds (it changed folder since it started) is claimed so by every entry
// running a script of that name.
// What a process's files say is read once per process life; the entries'
// folders are looked at again at the first reading and then at most every
// `recheckSeconds`, and a change there names every process anew.
class ProcessEntries {
public:
    // `files` must outlive this; `apps` is the index of entries, shared.
    ProcessEntries(const FileSource& files, std::string procRoot, std::shared_ptr<InstalledApps> apps,
                   double recheckSeconds = 5);

    // Sets the `entry` and `otherClaimants` of each sample. Reads the
    // entries' folders when they changed: not on the main thread.
    void assign(std::vector<ProcessSample>& samples);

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
        // Read before the kernel gave its program its arguments (and its
        // environment): read again once they show.
        bool bare = false;
        std::vector<std::string> scopeIds;
        LaunchVariables launched;
        std::uint64_t generation = 0;  // of the entries `entry` was found in
        std::shared_ptr<const AppEntry> entry;
        std::vector<std::shared_ptr<const AppEntry>> others;
        std::uint64_t seen = 0;
    };

    void learn(Known& known, const ProcessSample& sample);
    void find(const DesktopEntries& entries, Known& known, const ProcessSample& sample);
    std::shared_ptr<const AppEntry> launchedEntry(const DesktopEntries& entries, const Known& known);
    std::shared_ptr<const AppEntry> looseEntry(const DesktopEntries& entries, const std::string& file);

    const FileSource& files_;
    std::string root_;
    std::shared_ptr<InstalledApps> apps_;
    std::chrono::duration<double> recheck_;
    std::optional<std::chrono::steady_clock::time_point> lastCheck_;
    // Launched entries outside the folders, read once per generation of the entries.
    std::map<std::string, std::shared_ptr<const AppEntry>> loose_;
    std::uint64_t looseGeneration_ = 0;
    unsigned uid_;
    std::unordered_map<std::int32_t, Known> processes_;
    std::uint64_t reading_ = 0;
    std::string text_, dir_;
};

}  // namespace lumetry
