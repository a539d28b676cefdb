#include "probe/HeapTrim.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lumetry {
namespace {

struct TrimCase {
    std::string name;
    std::vector<std::size_t> processes;     // one reading each
    std::vector<std::size_t> trimmedAfter;  // indexes of the readings after which the heap is trimmed
};

TEST(HeapTrim, TrimsOneReadingAfterACrowdHasWhollyGone)
{
    const std::vector<TrimCase> cases = {
        {"a steady machine", {200, 200, 210, 190, 200}, {}},
        {"a crowd comes and goes", {200, 3200, 3200, 200, 200, 200}, {4}},
        // Trimmed while the app still held a reading with part of the crowd, what
        // that reading kept would stay resident once let go.
        {"a crowd that leaves bit by bit", {200, 3200, 2800, 2300, 1500, 900, 200, 200}, {7}},
        {"a crowd gone over two readings", {200, 3200, 1600, 200, 200}, {4}},
        {"the last fall just under the crowd size", {200, 3200, 1600, 1345, 1345}, {3}},
        {"the last fall at the crowd size", {200, 3200, 1600, 1344, 1344}, {4}},
        {"a slow leave trims again after the next crowd-sized fall", {3200, 2300, 2200, 2100, 1600, 1600}, {2, 5}},
        {"a drop under the crowd size", {1000, 800, 800}, {}},
        {"a drop of a tenth of a large count", {10000, 9000, 9000}, {}},
        {"a small machine emptied", {300, 40, 40}, {2}},
        {"the mark starts again after a trim", {200, 3200, 200, 200, 3200, 200, 200}, {3, 6}},
        {"a crowd still there when due", {3200, 200, 3300, 3300}, {2}},
    };
    for (const TrimCase& c : cases) {
        int trims = 0;
        HeapTrim heap([&trims] { ++trims; }, [](bool) {});
        std::vector<std::size_t> trimmedAfter;
        for (std::size_t i = 0; i < c.processes.size(); ++i) {
            const int before = trims;
            const bool said = heap.afterReading(c.processes[i]);
            EXPECT_EQ(said, trims == before + 1) << c.name << ", reading " << i;
            if (trims > before) trimmedAfter.push_back(i);
        }
        EXPECT_EQ(trimmedAfter, c.trimmedAfter) << c.name;
    }
}

struct PlacementCase {
    std::string name;
    std::vector<std::size_t> processes;  // one reading each
    std::string events;                  // what followed each reading, in order
};

std::vector<std::size_t> readings(std::vector<std::size_t> first, std::size_t count, std::size_t times)
{
    first.insert(first.end(), times, count);
    return first;
}

// Large blocks are mapped apart only while a crowd is held; the rest of the
// time the heaps keep them, so the window's paint reuses its images.
TEST(HeapTrim, MapsLargeBlocksApartOnlyWhileACrowdIsHeld)
{
    constexpr std::size_t longest = HeapTrim::longestCrowd;
    const std::string keptAgain = " kept@" + std::to_string(longest + 1);
    const std::vector<PlacementCase> cases = {
        {"a steady machine", {200, 200, 210, 190, 200}, ""},
        {"a rise just under the crowd size", {200, 455, 455, 200}, ""},
        {"a rise at the crowd size", {200, 456, 456, 200}, " apart@1 kept@3"},
        {"a crowd comes and goes", {200, 3200, 3200, 200, 200}, " apart@1 kept@3 trim@4"},
        {"a crowd that leaves bit by bit", {200, 3200, 2800, 2300, 1500, 900, 200, 200}, " apart@1 kept@6 trim@7"},
        // Trimmed while still above the fewest by a crowd: what is left of
        // it is the machine's own.
        {"a crowd half gone", {200, 3200, 1600, 1600, 1600}, " apart@1 trim@3 kept@3"},
        {"measured from the fewest since the start", {300, 200, 250, 456}, " apart@3"},
        {"a slow climb", {200, 280, 360, 440, 456}, " apart@4"},
        {"measured from the count at the last trim",
         {200, 3200, 1600, 1600, 1855, 1856},
         " apart@1 trim@3 kept@3 apart@5"},
        {"a crowd on a crowd-sized machine", {3200, 3455, 3456}, " apart@2"},
        {"held one reading short of the longest", readings({200}, 3200, longest), " apart@1"},
        // Its count then the fewest: the same count again is no crowd.
        {"held for the longest", readings({200}, 3200, longest + 3), " apart@1" + keptAgain},
        {"a crowd on a crowd held for the longest",
         readings(readings(readings({200}, 3200, longest + 1), 3455, 1), 3456, 1),
         " apart@1" + keptAgain + " apart@" + std::to_string(longest + 3)},
        {"a crowd held for the longest leaves", readings(readings({200}, 3200, longest + 1), 200, 2),
         " apart@1" + keptAgain + " trim@" + std::to_string(longest + 3)},
        // Each crowd is held for the longest from its own start.
        {"a crowd after one held for the longest",
         readings(readings(readings(readings({200}, 3200, longest + 1), 200, 2), 3200, 3), 200, 2),
         " apart@1" + keptAgain + " trim@" + std::to_string(longest + 3) + " apart@" + std::to_string(longest + 4) +
             " kept@" + std::to_string(longest + 7) + " trim@" + std::to_string(longest + 8)},
        {"two crowds each shorter than the longest, longer together",
         readings(readings(readings(readings({200}, 3200, 100), 200, 2), 3200, 100), 200, 2),
         " apart@1 kept@101 trim@102 apart@103 kept@203 trim@204"},
    };
    for (const PlacementCase& c : cases) {
        std::string events;
        std::size_t i = 0;
        HeapTrim heap([&] { events += " trim@" + std::to_string(i); },
                      [&](bool apart) { events += (apart ? " apart@" : " kept@") + std::to_string(i); });
        for (; i < c.processes.size(); ++i) heap.afterReading(c.processes[i]);
        EXPECT_EQ(events, c.events) << c.name;
    }
}

// What the C library does with a block the heap has no room for, with the
// rules HeapTrim sets: a little over its starting bar while a crowd is held,
// and as large as a window's image otherwise.
TEST(HeapTrim, TheHeapKeepsAWindowsImageUnlessACrowdIsHeld)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
#endif
    HeapTrim heap([] {}, {});
    ::malloc_trim(0);  // what earlier tests left free at the top is no room
    // True when a block that much larger than the heap's free room is mapped
    // on its own; kept in the heap, it stays there once freed, for the next.
    const auto mappedApart = [](std::size_t beyondRoom) {
        const std::size_t bytes = ::mallinfo2().fordblks + beyondRoom;
        const std::size_t before = ::mallinfo2().hblks;
        // Held where the compiler can't drop the block it never reads.
        void* volatile block = std::malloc(bytes);
        std::memset(block, 1, bytes);
        const bool apart = ::mallinfo2().hblks > before;
        const std::size_t heapHeld = ::mallinfo2().arena;
        std::free(block);
        if (!apart) {
            EXPECT_EQ(::mallinfo2().arena, heapHeld) << bytes << " bytes given back";
        }
        return apart;
    };
    constexpr std::size_t overStartingBar = 160 * 1024;
    constexpr std::size_t windowImage = 1920 * 1080 * 4;
    heap.afterReading(200);
    heap.afterReading(3200);
    EXPECT_TRUE(mappedApart(overStartingBar));
    heap.afterReading(200);
    EXPECT_FALSE(mappedApart(overStartingBar));
    EXPECT_FALSE(mappedApart(windowImage));
}

}  // namespace
}  // namespace lumetry
