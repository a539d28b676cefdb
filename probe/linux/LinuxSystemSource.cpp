/*
 * Answers each question about the machine by handing the roots and a file source to a reader that
 * does most of the parsing. Machine-wide figures go through machine_, which beginReading() and
 * endReading() bracket, while volume space is asked of the kernel by path. cpuTicks() and
 * bootTime() share the stat_ buffer, so the two must not run at the same time on one source.
 */
#include "probe/linux/LinuxSystemSource.h"

#include <unistd.h>

#include "probe/BatteryReader.h"
#include "probe/linux/CPUReader.h"
#include "probe/linux/DiskReader.h"
#include "probe/linux/LowPowerMode.h"
#include "probe/linux/MemoryReader.h"
#include "probe/linux/PowerSupplies.h"
#include "probe/linux/ProcText.h"
#include "probe/linux/ThermalReader.h"

namespace lumetry {

namespace {
std::uint64_t machinePageSize()
{
    // sysconf() gives -1 on failure, which must not be cast to a huge unsigned size.
    long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : 4096;
}
}  // namespace

// Members are initialised in the order the header declares them: ownFiles_ must stay ahead of
// files_, which refers to what it owns, and machine_ and roots_ ahead of the readers built from
// them.
LinuxSystemSource::LinuxSystemSource(SystemRoots roots, std::shared_ptr<InstalledApps> apps)
    : ownFiles_(std::make_unique<FileSource>()),
      files_(*ownFiles_),
      machine_(files_),
      roots_(std::move(roots)),
      pageSize_(machinePageSize()),
      // The kernel's clocks answer for the processes of the real /proc only.
      processes_(files_, roots_.proc, 0, 0, roots_.proc == "/proc" ? &ProcessClock::kernel() : nullptr, &machine_),
      entries_(files_, roots_.proc, apps ? std::move(apps) : InstalledApps::current())
{}

// ownFiles_ stays null here, and no kernel clock is passed, whatever the roots are.
LinuxSystemSource::LinuxSystemSource(const FileSource& files, SystemRoots roots, std::uint64_t pageSize,
                                     long ticksPerSecond, std::shared_ptr<InstalledApps> apps)
    : files_(files),
      machine_(files_),
      roots_(std::move(roots)),
      pageSize_(pageSize ? pageSize : machinePageSize()),
      processes_(files_, roots_.proc, ticksPerSecond, 0, nullptr, &machine_),
      entries_(files_, roots_.proc, std::move(apps))
{}

std::optional<MemoryCounters> LinuxSystemSource::memory() { return MemoryReader::read(machine_, roots_, pageSize_); }

std::optional<CpuTicks> LinuxSystemSource::cpuTicks()
{
    if (!machine_.read(roots_.proc + "/stat", stat_)) return std::nullopt;
    return CPUReader::ticks(stat_);
}

std::optional<VolumeSpace> LinuxSystemSource::volumeSpace() { return DiskReader::space(roots_.volume); }

std::optional<DiskTotals> LinuxSystemSource::diskTotals() { return DiskReader::totals(machine_, roots_); }

int LinuxSystemSource::thermalState() { return ThermalReader::state(machine_, roots_); }

bool LinuxSystemSource::lowPowerMode() { return LowPowerMode::read(machine_, roots_); }

std::optional<Date> LinuxSystemSource::bootTime()
{
    // Reads the file again rather than relying on cpuTicks() having filled stat_ before.
    if (!machine_.read(roots_.proc + "/stat", stat_)) return std::nullopt;
    auto seconds = ProcText::field(stat_, "btime");
    if (!seconds) return std::nullopt;
    return Date{static_cast<double>(*seconds)};
}

std::optional<std::uint64_t> LinuxSystemSource::startClock() { return processes_.startClock(); }

std::vector<ProcessSample> LinuxSystemSource::processes(std::optional<Date> bootTime)
{
    std::vector<ProcessSample> samples = processes_.read(bootTime);
    // Runs second because it works on the samples just read, changing them in place.
    entries_.assign(samples);
    return samples;
}

std::optional<BatteryReading> LinuxSystemSource::battery()
{
    return BatteryReader::read(PowerSupplies::read(machine_, roots_));
}

}  // namespace lumetry
