#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/Date.h"
#include "core/health/ProcessSample.h"
#include "probe/FileSource.h"
#include "probe/ProcessIdentityCache.h"
#include "probe/linux/ProcessClock.h"

namespace lumetry {

// Every process of /proc with its usage counters, current at every reading,
// and its identity, read once per process lifetime (one read with an empty
// command line, as a program has for a moment after its exec, is read again
// at the next reading). A process none of whose threads ran since the last
// reading (its CPU clock stands still) did nothing that moves its counters, and none of its files is read again: its CPU time,
// disk bytes and context switches are those read last, and so is its
// footprint, unless the kernel has since swapped pages, dropped lazily freed
// ones or gathered pages into huge ones, which happens to a process's memory
// while it sleeps; then its status is read again. Every other process, and
// every one when no clock answers, has stat, status and io read. A process
// that ran in each of the last readings is read without asking its clock,
// until its counters stand still.
class ProcessReader {
public:
    // `files`, `clock` and `machineFiles` must outlive the reader; without a
    // clock every process is read in full. The usage files of up to
    // `keptProcesses` processes stay open between readings (three descriptors
    // each); by default as many as half the descriptors the program may open.
    // The machine-wide files (vmstat, uptime) are read through `machineFiles`,
    // by default through `files`.
    explicit ProcessReader(const FileSource& files, std::string procRoot = "/proc", long ticksPerSecond = 0,
                           std::size_t keptProcesses = 0, const ProcessClock* clock = nullptr,
                           const FileSource* machineFiles = nullptr);

    // One sample per process whose usage files could be read, in the order
    // /proc lists them; a process that vanishes mid-read, or has ended and
    // waits to be reaped (a zombie), is left out. The
    // files read are those the class comment says.
    // Start times need the boot time; without it they are absent.
    std::vector<ProcessSample> read(std::optional<Date> bootTime);

    // The latest start value (as `ProcessSample::started` counts) that a
    // process already running now can carry, from the boot clock of
    // <proc>/uptime; absent when that cannot be read.
    std::optional<std::uint64_t> startClock();

    std::size_t cachedIdentities() const { return identities_.size(); }
    std::size_t keptProcesses() const { return kept_.size(); }

    // Every kernel thread gets this name and no path, so they show as one row.
    static constexpr const char* kernelThreadName = "kthreadd";

private:
    ProcessDetails makeIdentity(const std::string& dir, std::string_view comm, bool kernelThread, std::uint64_t started,
                                std::optional<Date> bootTime);

    // The figures status and io gave when last read.
    struct Figures {
        std::uint64_t rssAnonKb = 0, swapKb = 0, voluntarySwitches = 0, readBytes = 0, writeBytes = 0;
    };

    // A process's usage files, held open while it lives, and what they said.
    struct Kept {
        KeptFile stat, status, io;
        std::uint64_t generation = 0;
        bool known = false;  // the fields below are this process's
        // Its CPU clock before its files were last read in full; absent
        // when the clock did not answer or was not asked.
        std::optional<std::uint64_t> clock;
        // How many readings in a row found it had run.
        unsigned busy = 0;
        // What stat said then.
        std::uint64_t started = 0, ticks = 0;
        std::string comm;
        bool kernelThread = false;
        Figures figures;
        // Another user's io is refused for as long as the process runs the
        // same program: not asked again each reading.
        bool ioRefused = false;
    };

    // The machine's count of the page moves that change a process's
    // footprint while it sleeps; absent when it cannot be read.
    std::optional<std::uint64_t> pagesMovedBehindProcesses();
    // Read status or io into `kept.figures`; false when status is gone.
    bool readStatus(Kept& kept);
    void readIo(Kept& kept, bool passing);
    // Reads the file `leaf` of the process in `dir_`.
    bool readKept(KeptFile& file, const char* leaf, std::string& text);

    const FileSource& files_;
    const FileSource& machine_;
    std::string root_;
    std::uint64_t ticksPerSecond_;
    const ProcessClock* clock_;
    std::size_t keptLimit_;
    ProcessIdentityCache identities_;
    std::unordered_map<std::int32_t, Kept> kept_;
    std::uint64_t generation_ = 0;
    KeptFolder procFolder_;
    std::vector<std::string> names_;
    std::string dir_, path_, stat_, status_, io_, vmstat_, scratch_, uptime_;
    std::optional<std::uint64_t> pagesMoved_;
};

}  // namespace lumetry
