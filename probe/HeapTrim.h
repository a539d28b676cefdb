#pragma once

#include <cstddef>
#include <functional>

namespace lumetry {

// Hands the heap's free pages back to the system once a crowd of processes
// has come and gone. What a reading keeps for each process is freed with the
// process, but the C library gives back only the free memory at the top of
// each heap on its own; the rest stays resident until asked to trim.
// While a crowd is held, large blocks (its readings' lists) are mapped on
// their own and handed back when freed; carved from the heaps, they would
// leave free pages there that later readings dirty again after the trim.
// Otherwise the heaps keep and reuse large blocks: the window's paint makes
// and frees large images, which mapped apart are faulted in page by page on
// every paint. Used from one thread, one reading at a time.
class HeapTrim {
public:
    // `trim` frees what it can; by default the C library's malloc_trim.
    // `mapApart(true)` has large blocks mapped apart, `mapApart(false)` has
    // the heaps keep them; by default the C library's thresholds.
    explicit HeapTrim(std::function<void()> trim = {}, std::function<void(bool)> mapApart = {});

    // Called after each reading with its number of processes. Once a reading
    // has at least `crowd` fewer processes than the most seen since the last
    // trim, and no more than three quarters of them, the heap is trimmed after
    // the first later reading that hasn't fallen by another `crowd`: by then
    // the previous reading, which is all that is still held of the crowd, had
    // none of it left. True when it trimmed.
    // Large blocks are mapped apart while a reading has at least `crowd` more
    // processes than the fewest since the last trim, for `longestCrowd`
    // readings at most: a crowd held that long is the machine's own, and its
    // count the new fewest.
    bool afterReading(std::size_t processes);

    static constexpr std::size_t crowd = 256;
    static constexpr std::size_t longestCrowd = 150;

private:
    void setApart(bool apart);

    std::function<void()> trim_;
    std::function<void(bool)> mapApart_;
    std::size_t most_ = 0;
    std::size_t fewest_ = ~std::size_t(0);
    std::size_t last_ = 0;
    std::size_t held_ = 0;  // readings since large blocks were mapped apart
    bool due_ = false;
    bool apart_ = false;
};

}  // namespace lumetry
