/*
 * Builds a SystemSample by asking the source for one group after another between beginReading()
 * and endReading(). A memory, CPU or disk group that comes back empty is marked unavailable and
 * the reading goes on. Volume space alone goes through a cache, lastSpace_, which read() changes
 * without a lock.
 */
#include "probe/SystemReader.h"

#include <chrono>

#include "probe/WallClock.h"
#include "probe/linux/LinuxSystemSource.h"

namespace lumetry {

SystemReader::Clocks SystemReader::systemClocks()
{
    // The steady clock's epoch is arbitrary, so its seconds serve for differences, not as dates.
    return {.now = WallClock::now, .monotonic = [] {
                using namespace std::chrono;
                return duration<double>(steady_clock::now().time_since_epoch()).count();
            }};
}

SystemReader::SystemReader() : SystemReader(std::make_unique<LinuxSystemSource>(), systemClocks()) {}

// `source` must not be null and both clocks must be set, as read() calls them unchecked. A null
// `bundles` gives this reader a cache of its own; passing one shares it.
SystemReader::SystemReader(std::unique_ptr<SystemSource> source, Clocks clocks,
                           std::shared_ptr<BundleIdentifierCache> bundles)
    : source_(std::move(source)),
      clocks_(std::move(clocks)),
      bundles_(bundles ? std::move(bundles) : std::make_shared<BundleIdentifierCache>())
{}

std::optional<std::string> SystemReader::bundleIdentifier(const std::string& bundlePath)
{
    // Touches neither source_ nor lastSpace_, so it can run beside a read() on another thread.
    return bundles_->identifier(bundlePath);
}

// Reused for 30 seconds as measured on the monotonic clock, so a wall clock
// set back never keeps a stale value.
std::optional<VolumeSpace> SystemReader::diskSpace()
{
    double now = clocks_.monotonic();
    // With a value taken at 100.0, a call at 129.9 reuses it and one at 130.0 asks again. A time
    // before 100.0 also asks again, since the negative difference would otherwise pass as fresh.
    if (lastSpace_ && now - lastSpace_->at < spaceReuseSeconds && now >= lastSpace_->at) return lastSpace_->space;
    // A refusal clears the cached value, so the next call asks again at once and no old figure is
    // passed off as current.
    auto space = source_->volumeSpace();
    if (space)
        lastSpace_ = LastSpace{*space, now};
    else
        lastSpace_.reset();
    return space;
}

SystemSample SystemReader::read()
{
    source_->beginReading();
    SystemSample s(clocks_.now());
    // Taken with the stamp, before the processes are listed: a process begun
    // after it did all its work after it, and one begun in its tick that the
    // listing does not hold began after it too.
    s.startClock = source_->startClock();

    if (auto m = source_->memory()) {
        s.physicalMemoryBytes = m->physicalMemoryBytes;
        s.pageSize = m->pageSize;
        s.freePages = m->freePages;
        s.internalPages = m->internalPages;
        s.purgeablePages = m->purgeablePages;
        s.wiredPages = m->wiredPages;
        s.compressorPages = m->compressorPages;
        s.swapIns = m->swapIns;
        s.swapOuts = m->swapOuts;
        s.swapUsedBytes = m->swapUsedBytes;
        s.pressureLevel = m->pressureLevel;
    } else {
        s.unavailable.insert(Resource::memory);
    }

    if (auto t = source_->cpuTicks()) {
        s.cpuBusyTicks = t->busy;
        s.cpuTotalTicks = t->total;
        s.coreCount = t->cores;
    } else {
        s.unavailable.insert(Resource::cpu);
    }

    if (auto space = diskSpace()) {
        s.diskFreeBytes = space->free;
        s.diskTotalBytes = space->total;
    } else {
        s.unavailable.insert(Resource::diskSpace);
    }

    if (auto totals = source_->diskTotals()) {
        s.diskReadBytes = totals->read;
        s.diskWriteBytes = totals->write;
    } else {
        s.unavailable.insert(Resource::diskActivity);
    }

    int thermal = source_->thermalState();
    // An unknown level falls back without marking a resource unavailable.
    s.thermal = fromRaw<ThermalLevel>(thermal).value_or(ThermalLevel::nominal);
    s.lowPowerMode = source_->lowPowerMode();

    // Fetched before the listing because processes() takes it; when absent, the sample keeps its
    // default boot time and processes are still listed.
    std::optional<Date> boot = source_->bootTime();
    if (boot) s.bootTime = *boot;
    s.processes = source_->processes(boot);
    s.battery = source_->battery();
    source_->endReading();
    return s;
}

}  // namespace lumetry
