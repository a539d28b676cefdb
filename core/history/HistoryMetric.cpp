/*
 * Reads one number out of a snapshot for a given metric. The public lookup first asks which
 * resource the metric belongs to and gives nothing when that resource is unavailable; only then
 * does a switch pick the field and convert it to double where needed.
 */
#include "core/history/HistoryMetric.h"

namespace lumetry {

namespace {

double reading(HistoryMetric m, const Snapshot& s)
{
    switch (m) {
        case HistoryMetric::memoryUsed: return static_cast<double>(s.memory.usedBytes);
        case HistoryMetric::compressed: return static_cast<double>(s.memory.compressedBytes);
        case HistoryMetric::swapUsed: return static_cast<double>(s.memory.swapUsedBytes);
        case HistoryMetric::swapIn: return s.memory.swapInBytesPerSecond;
        case HistoryMetric::swapOut: return s.memory.swapOutBytesPerSecond;
        case HistoryMetric::swapTraffic: return s.memory.swapTrafficBytesPerSecond();
        case HistoryMetric::pressure: return static_cast<double>(s.memory.pressureLevel);
        case HistoryMetric::cpuBusy: return s.cpu.busyFraction;
        case HistoryMetric::diskFree: return static_cast<double>(s.disk.freeBytes);
        case HistoryMetric::diskRead: return s.disk.readBytesPerSecond;
        case HistoryMetric::diskWrite: return s.disk.writeBytesPerSecond;
        case HistoryMetric::diskTraffic: return s.disk.trafficBytesPerSecond();
        case HistoryMetric::thermal: return static_cast<double>(rawValue(s.thermal));
    }
    return 0;
}

}  // namespace

std::optional<double> value(HistoryMetric m, const Snapshot& snapshot)
{
    // Tested before the field is read, so a missing reading stays absent instead of entering
    // averages as a number the snapshot never measured.
    if (snapshot.unavailable.contains(resource(m))) return std::nullopt;
    return reading(m, snapshot);
}

}  // namespace lumetry
