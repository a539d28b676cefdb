#include "probe/HeapTrim.h"

#include <gtest/gtest.h>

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
        HeapTrim heap([&trims] { ++trims; });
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

}  // namespace
}  // namespace lumetry
