#pragma once

#include <cstddef>
#include <functional>

namespace lumetry {

// Hands the heap's free pages back to the system once a crowd of processes
// has come and gone. What a reading keeps for each process is freed with the
// process, but the C library gives back only the free memory at the top of
// each heap on its own; the rest stays resident until asked to trim.
// Used from one thread, one reading at a time.
class HeapTrim {
public:
    // `trim` frees what it can; by default the C library's malloc_trim.
    explicit HeapTrim(std::function<void()> trim = {});

    // Called after each reading with its number of processes. Once a reading
    // has at least `crowd` fewer processes than the most seen since the last
    // trim, and no more than three quarters of them, the heap is trimmed after
    // the first later reading that hasn't fallen by another `crowd`: by then
    // the previous reading, which is all that is still held of the crowd, had
    // none of it left. True when it trimmed.
    bool afterReading(std::size_t processes);

    static constexpr std::size_t crowd = 256;

    // Has every large block (a reading's lists while thousands of processes
    // run) mapped on its own and handed back when freed. The C library
    // otherwise raises that bar to the largest block freed so far; after a
    // crowd, its lists are carved from the heaps instead, which stay grown,
    // and each later reading dirties their free pages again after a trim.
    // Once per process, at start.
    static void mapLargeBlocksApart();

private:
    std::function<void()> trim_;
    std::size_t most_ = 0;
    std::size_t last_ = 0;
    bool due_ = false;
};

}  // namespace lumetry
