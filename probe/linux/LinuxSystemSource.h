#pragma once

#include <memory>

#include "probe/FileSource.h"
#include "probe/SystemSource.h"
#include "probe/linux/InstalledApps.h"
#include "probe/linux/ProcessEntries.h"
#include "probe/linux/ProcessReader.h"
#include "probe/linux/ReadingFiles.h"
#include "probe/linux/SystemRoots.h"

namespace lumetry {

// The live machine as /proc, /sys and statvfs describe it.
class LinuxSystemSource : public SystemSource {
public:
    // Reads the real file system below `roots`, processes' desktop entries
    // from `apps` (this session's when none).
    explicit LinuxSystemSource(SystemRoots roots = {}, std::shared_ptr<InstalledApps> apps = nullptr);
    // Reads through `files`, which must outlive the source; `pageSize` and
    // `ticksPerSecond` of 0 mean the machine's own. Without `apps` no process
    // has a desktop entry.
    LinuxSystemSource(const FileSource& files, SystemRoots roots, std::uint64_t pageSize = 0, long ticksPerSecond = 0,
                      std::shared_ptr<InstalledApps> apps = nullptr);

    void beginReading() override { machine_.beginReading(); }
    void endReading() override { machine_.endReading(); }
    std::optional<MemoryCounters> memory() override;
    std::optional<CpuTicks> cpuTicks() override;
    std::optional<VolumeSpace> volumeSpace() override;
    std::optional<DiskTotals> diskTotals() override;
    int thermalState() override;
    bool lowPowerMode() override;
    std::optional<Date> bootTime() override;
    std::optional<std::uint64_t> startClock() override;
    std::vector<ProcessSample> processes(std::optional<Date> bootTime) override;
    std::optional<BatteryReading> battery() override;

private:
    std::unique_ptr<FileSource> ownFiles_;
    const FileSource& files_;
    // The machine-wide files, held open and read once a reading.
    ReadingFiles machine_;
    SystemRoots roots_;
    std::uint64_t pageSize_;
    ProcessReader processes_;
    ProcessEntries entries_;
    std::string stat_;
};

}  // namespace lumetry
