#include "probe/HeapTrim.h"

#include <malloc.h>

#include <algorithm>
#include <utility>

namespace lumetry {

namespace {

// Until the first crowd the C library's own rule holds: each mapped block
// freed raises the bar for mapping to its size, and the free top a heap
// keeps to twice that, so the window's images soon stay in the heap. A bar
// once set stays set: after a crowd the heaps keep blocks up to the highest
// bar that rule reaches, and a free top of twice that. While a crowd is held,
// both bars are where the C library starts them.
void setLargeBlocksApart(bool apart)
{
    constexpr int startingBar = 128 * 1024;
    constexpr int highestBar = 32 * 1024 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, apart ? startingBar : highestBar);
    ::mallopt(M_TRIM_THRESHOLD, apart ? startingBar : 2 * highestBar);
}

}  // namespace

HeapTrim::HeapTrim(std::function<void()> trim, std::function<void(bool)> mapApart)
    : trim_(trim ? std::move(trim) : std::function<void()>([] { ::malloc_trim(0); })),
      mapApart_(mapApart ? std::move(mapApart) : std::function<void(bool)>(setLargeBlocksApart))
{}

void HeapTrim::setApart(bool apart)
{
    apart_ = apart;
    held_ = 0;
    mapApart_(apart);
}

bool HeapTrim::afterReading(std::size_t processes)
{
    fewest_ = std::min(fewest_, processes);
    const bool crowded = processes >= fewest_ + crowd;
    if (crowded && !apart_) {
        setApart(true);
    } else if (apart_ && (!crowded || ++held_ >= longestCrowd)) {
        if (crowded) fewest_ = processes;
        setApart(false);
    }
    const std::size_t last = std::exchange(last_, processes);
    // Still leaving: the reading before this one, which the rest of the app
    // holds while this trim runs, had part of the crowd yet.
    if (due_ && last >= processes + crowd) return false;
    if (due_) {
        due_ = false;
        most_ = fewest_ = processes;
        trim_();
        if (apart_) setApart(false);
        return true;
    }
    most_ = std::max(most_, processes);
    due_ = most_ - processes >= crowd && processes * 4 <= most_ * 3;
    return false;
}

}  // namespace lumetry
