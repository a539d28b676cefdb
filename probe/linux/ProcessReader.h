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

// Every process of /proc with its usage counters and its identity, read once
// per process lifetime. Stat is read every time; status and io, which cost the
// kernel most to write, only when stat shows the process did something since
// they were last read (clock ticks, page faults, its size, resident pages,
// threads or state changed), and otherwise every `refreshEvery` readings. A
// process whose few wakeups or disk bytes between two readings cost it less
// than a clock tick and no page fault has them counted at that later reading,
// never lost; its memory figure cannot change unseen, as resident pages or
// faults move with it.
class ProcessReader {
public:
    // `files` must outlive the reader. The usage files of up to
    // `keptProcesses` processes stay open between readings (three descriptors
    // each); by default as many as half the descriptors the program may open.
    explicit ProcessReader(const FileSource& files, std::string procRoot = "/proc", long ticksPerSecond = 0,
                           std::size_t keptProcesses = 0);

    // One sample per process whose stat and status could be read, in the
    // order /proc lists them; a process that vanishes mid-read is left out.
    // Status and io are read as the class comment says.
    // Start times need the boot time; without it they are absent.
    std::vector<ProcessSample> read(std::optional<Date> bootTime);

    std::size_t cachedIdentities() const { return identities_.size(); }
    std::size_t keptProcesses() const { return kept_.size(); }

    // Every kernel thread gets this name and no path, so they show as one row.
    static constexpr const char* kernelThreadName = "kthreadd";

    // A quiet process's status and io are read at least once in this many readings.
    static constexpr unsigned refreshEvery = 8;

private:
    ProcessDetails makeIdentity(const std::string& dir, std::string_view comm, bool kernelThread, std::uint64_t started,
                                std::optional<Date> bootTime);

    // What stat shows of a process's activity: unchanged, its status and io
    // are taken to be unchanged too.
    struct Activity {
        std::uint64_t started = 0, ticks = 0, minflt = 0, majflt = 0, threads = 0, vsize = 0, rss = 0;
        char state = '?';
        bool operator==(const Activity&) const = default;
    };
    // The figures status and io gave when last read.
    struct Figures {
        std::uint64_t rssAnonKb = 0, swapKb = 0, voluntarySwitches = 0, readBytes = 0, writeBytes = 0;
    };

    // A process's usage files, held open while it lives, and what they said.
    struct Kept {
        KeptFile stat, status, io;
        std::uint64_t generation = 0;
        bool known = false;  // `activity` and `figures` are this process's
        Activity activity;
        Figures figures;
        unsigned untilRefresh = 0;
        // Another user's io is refused for as long as the process runs the
        // same program: not asked again each reading.
        bool ioRefused = false;
    };

    // Read status or io into `kept.figures`; false when status is gone.
    bool readStatus(Kept& kept);
    void readIo(Kept& kept, bool kernelThread, bool passing);
    // Reads the file `leaf` of the process in `dir_`.
    bool readKept(KeptFile& file, const char* leaf, std::string& text);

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
