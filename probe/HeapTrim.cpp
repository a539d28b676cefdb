#include "probe/HeapTrim.h"

#include <malloc.h>

#include <algorithm>

namespace lumetry {

HeapTrim::HeapTrim(std::function<void()> trim)
    : trim_(trim ? std::move(trim) : std::function<void()>([] { ::malloc_trim(0); }))
{}

bool HeapTrim::afterReading(std::size_t processes)
{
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
