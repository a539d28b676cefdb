/*
 * Works out by counting where RowLayout::of must place each named column, then checks that a name
 * absent from the row makes it throw. Positions for the sample row are counted from the sizes of
 * Schema's lists instead of being written out as numbers.
 */
#include "store/RowLayout.h"

#include "store/Schema.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>

namespace lumetry {
namespace {

TEST(RowLayoutTest, PositionsAreFoundByName)
{
    const RowLayout sample =
        RowLayout::of(Schema::sampleColumns(), "time", "span", Schema::metricColumns(), Schema::sampleHealthColumns());
    EXPECT_EQ(sample.time, 0);
    EXPECT_EQ(sample.span, 1);
    std::vector<int> values(Schema::metricColumns().size());
    // With n metrics after time and span, the values take positions 2 to n + 1 and the health
    // columns start at n + 2.
    std::iota(values.begin(), values.end(), 2);
    EXPECT_EQ(sample.values, values);
    std::vector<int> health(Schema::sampleHealthColumns().size());
    std::iota(health.begin(), health.end(), 2 + static_cast<int>(values.size()));
    EXPECT_EQ(sample.health, health);

    // Out of order, by name all the same.
    const RowLayout swapped = RowLayout::of({"b", "a", "t", "s"}, "t", "s", {"a", "b"}, {});
    EXPECT_EQ(swapped.time, 2);
    EXPECT_EQ(swapped.span, 3);
    // Positions come in the order the names were asked for: "a" sits at 1 in the row and "b" at 0.
    EXPECT_EQ(swapped.values, (std::vector<int>{1, 0}));
}

// A name the row doesn't hold would read as NULL in every row, an empty
// history with no error: it fails where the layout is made, naming it.
TEST(RowLayoutTest, AColumnTheRowDoesNotHoldFailsAtOnce)
{
    const std::vector<std::string>& minute = Schema::minuteColumns();
    struct Case {
        const char* time;
        const char* span;
        std::vector<std::string> values;
        std::vector<std::string> health;
        const char* unknown;
    } cases[] = {
        {"minute", "covred", Schema::minuteStatColumns(), Schema::minuteWorstColumns(), "covred"},
        {"time", "covered", Schema::minuteStatColumns(), Schema::minuteWorstColumns(), "time"},
        {"minute", "covered", {"cpuBusy_avg", "cpuBusy_mean"}, {}, "cpuBusy_mean"},
        {"minute", "covered", Schema::minuteStatColumns(), Schema::sampleHealthColumns(), "h_memory"},
    };
    for (const Case& c : cases) {
        try {
            RowLayout::of(minute, c.time, c.span, c.values, c.health);
            // This records the failure without ending the loop, so the remaining cases still run.
            ADD_FAILURE() << c.unknown << " was given a place";
        } catch (const std::logic_error& error) {
            // The whole text is compared, so in the third case cpuBusy_avg must be found and
            // cpuBusy_mean named.
            EXPECT_EQ(error.what(), "The history's rows have no column \"" + std::string(c.unknown) + "\"");
        }
    }
}

}  // namespace
}  // namespace lumetry
