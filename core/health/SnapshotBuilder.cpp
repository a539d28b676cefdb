#include "core/health/SnapshotBuilder.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/Saturating.h"
#include "core/health/AppGrouper.h"
#include "core/health/EnergyImpact.h"
#include "core/health/ProcessUsage.h"

namespace lumetry {
namespace {

// Counters only grow; one that went backwards counts as no activity.
std::uint64_t delta(std::uint64_t older, std::uint64_t newer) { return newer >= older ? newer - older : 0; }

}  // namespace

const std::set<Resource>& SnapshotBuilder::counterResources()
{
    static const std::set<Resource> resources{Resource::memory, Resource::cpu, Resource::diskActivity};
    return resources;
}

SnapshotBuilder::SnapshotBuilder(BundleIdentifierLookup bundleIdentifier)
    : bundleIdentifier_(std::move(bundleIdentifier))
{}

std::optional<Snapshot> SnapshotBuilder::ingest(SystemSample sample)
{
    if (!previous_) {
        previous_ = std::move(sample);
        return std::nullopt;
    }
    SystemSample p = std::move(*previous_);
    previous_ = std::move(sample);
    const SystemSample& s = *previous_;

    const double interval = s.timestamp - p.timestamp;
    // Written so that NaN fails too.
    if (!(interval > 0 && interval <= maxInterval)) return std::nullopt;

    Snapshot snap;
    snap.timestamp = s.timestamp;
    snap.interval = interval;

    snap.unavailable = s.unavailable;
    for (Resource r : counterResources()) {
        if (p.unavailable.contains(r)) snap.unavailable.insert(r);
    }
    auto measured = [&](Resource r) { return !snap.unavailable.contains(r); };

    MemoryReading& m = snap.memory;
    m.totalBytes = s.physicalMemoryBytes;
    const std::uint64_t anonymous = s.internalPages >= s.purgeablePages ? s.internalPages - s.purgeablePages : 0;
    const std::uint64_t usedPages = saturatingAdd(saturatingAdd(anonymous, s.wiredPages), s.compressorPages);
    m.usedBytes = std::min(s.physicalMemoryBytes, saturatingMultiply(usedPages, s.pageSize));
    m.compressedBytes = saturatingMultiply(s.compressorPages, s.pageSize);
    m.swapUsedBytes = s.swapUsedBytes;
    m.pressureLevel = s.pressureLevel;
    if (measured(Resource::memory)) {
        m.swapInBytesPerSecond =
            static_cast<double>(saturatingMultiply(delta(p.swapIns, s.swapIns), s.pageSize)) / interval;
        m.swapOutBytesPerSecond =
            static_cast<double>(saturatingMultiply(delta(p.swapOuts, s.swapOuts), s.pageSize)) / interval;
    }

    snap.cpu.coreCount = s.coreCount;
    if (measured(Resource::cpu) && s.cpuTotalTicks > p.cpuTotalTicks) {
        snap.cpu.busyFraction = std::min(1.0, static_cast<double>(delta(p.cpuBusyTicks, s.cpuBusyTicks)) /
                                                  static_cast<double>(s.cpuTotalTicks - p.cpuTotalTicks));
    }

    snap.disk.freeBytes = s.diskFreeBytes;
    snap.disk.totalBytes = s.diskTotalBytes;
    if (measured(Resource::diskActivity)) {
        snap.disk.readBytesPerSecond = static_cast<double>(delta(p.diskReadBytes, s.diskReadBytes)) / interval;
        snap.disk.writeBytesPerSecond = static_cast<double>(delta(p.diskWriteBytes, s.diskWriteBytes)) / interval;
    }

    snap.thermal = s.thermal;
    snap.lowPowerMode = s.lowPowerMode;
    snap.uptime = s.timestamp - s.bootTime;
    snap.systemRemainderBytes = saturatingMultiply(s.wiredPages, s.pageSize);
    snap.battery = s.battery;

    // The first entry of a pid is the base; a pid now running another program has no base.
    std::unordered_map<std::int32_t, const ProcessSample*> base;
    base.reserve(p.processes.size());
    for (const ProcessSample& old : p.processes) base.try_emplace(old.pid, &old);

    const ProcessSample unborn;  // every counter at zero
    std::vector<ProcessUsage> usages;
    usages.reserve(s.processes.size());
    for (const ProcessSample& q : s.processes) {
        ProcessUsage u{.sample = q};
        auto found = base.find(q.pid);
        const ProcessSample* from = found != base.end() && found->second->path == q.path ? found->second : nullptr;
        const bool seenBefore = found != base.end() && found->second->started == q.started;
        // Not listed by the last reading, and begun no earlier than the tick of its stamp on the kernel's tick
        // clock (startTime lags up to 2 s): as it listed after the stamp, it would have listed one begun before
        // it. So this one began after the stamp, and all it did fell in here.
        if (p.startClock && q.started >= *p.startClock && !seenBefore) from = &unborn;
        if (from) {
            const ProcessSample& old = *from;
            u.cpuCores = static_cast<double>(delta(old.cpuTimeNanos, q.cpuTimeNanos)) / 1'000'000'000.0 / interval;
            const double read = static_cast<double>(delta(old.diskReadBytes, q.diskReadBytes)) / interval;
            const double write = static_cast<double>(delta(old.diskWriteBytes, q.diskWriteBytes)) / interval;
            const double wakeups = static_cast<double>(delta(old.wakeups, q.wakeups)) / interval;
            u.diskBytesPerSecond = read + write;
            u.energyImpact = EnergyImpact::score(u.cpuCores, wakeups, read, write);
        }
        usages.push_back(std::move(u));
    }

    snap.apps = AppGrouper::group(usages, bundleIdentifier_);
    return snap;
}

}  // namespace lumetry
