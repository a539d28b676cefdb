#include "probe/HeapTrim.h"

#include <malloc.h>

#include <algorithm>
#include <utility>

namespace lumetry {

HeapTrim::HeapTrim(std::function<void()> trim)
    : trim_(trim ? std::move(trim) : std::function<void()>([] { ::malloc_trim(0); }))
{}

void HeapTrim::mapLargeBlocksApart()
{
    // The C library's own starting bar; setting it keeps it there.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

bool HeapTrim::afterReading(std::size_t processes)
{
    const std::size_t last = std::exchange(last_, processes);
    // Still leaving: the reading before this one, which the rest of the app
    // holds while this trim runs, had part of the crowd yet.
    if (due_ && last >= processes + crowd) return false;
    if (due_) {
        due_ = false;
        most_ = processes;
        trim_();
        return true;
    }
    most_ = std::max(most_, processes);
    due_ = most_ - processes >= crowd && processes * 4 <= most_ * 3;
    return false;
}

}  // namespace lumetry
