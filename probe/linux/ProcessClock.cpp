#include "probe/linux/ProcessClock.h"

#include <time.h>

namespace lumetry {

std::optional<std::uint64_t> ProcessClock::cpuNanos(std::int32_t pid) const
{
    // The id clock_getcpuclockid() gives a process's CPU-time clock (the
    // kernel's CPUCLOCK_SCHED of the pid), made here without the extra call
    // it spends checking the pid.
    constexpr unsigned schedClock = 2;
    const auto id = static_cast<clockid_t>((~static_cast<unsigned>(pid) << 3) | schedClock);
    timespec t{};
    if (::clock_gettime(id, &t) != 0 || t.tv_sec < 0) return std::nullopt;
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(t.tv_nsec);
}

const ProcessClock& ProcessClock::kernel()
{
    static const ProcessClock clock;
    return clock;
}

}  // namespace lumetry
