/*
 * Counts the CPUs in the calling thread's affinity mask, or the hardware's threads if the mask
 * can't be read.
 */
#include "probe/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace lumetry {

unsigned usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const unsigned cores = ::sched_getaffinity(0, sizeof(set), &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set))
                                                                          : std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when unknown.
    return std::max(cores, 1u);
}

}  // namespace lumetry
