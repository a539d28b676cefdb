/*
 * Checks the arithmetic behind the history charts: how buckets split into drawn segments, where
 * the scale ends for each resource and how its five labels read. The tests call functions on plain
 * values and share no state beyond a helper that builds buckets. Gaps, infinite highs, negative
 * values and NaN are covered along with ordinary data.
 */
#include "app/history/HistoryChartScale.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumetry {
namespace {

// Without a high the bucket is flat, with low, average and high equal; without an average as well
// it is a gap.
ChartBucket b(std::optional<double> avg, std::optional<double> high = std::nullopt)
{
    return ChartBucket{.avg = avg, .low = avg, .high = high ? high : avg};
}

TEST(HistoryChartScaleTest, GapsSplitSegmentsAndEmptyEdgesMakeNone)
{
    using Series = std::vector<ChartBucket>;
    const auto n = std::nullopt;
    EXPECT_EQ(HistoryChartScale::segments(Series{b(1), b(2), b(3)}).size(), 1u);
    // The values 1 and 2 form one segment and 3 another; the double gap and the gaps at the edges
    // add no empty ones.
    const auto split = HistoryChartScale::segments(Series{b(n), b(1), b(2), b(n), b(n), b(3), b(n)});
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].size(), 2u);
    EXPECT_EQ(split[1].size(), 1u);
    EXPECT_TRUE(HistoryChartScale::segments(Series{b(n), b(n)}).empty());
}

TEST(HistoryChartScaleTest, ScaleTopsByResource)
{
    const std::vector<ChartBucket> none = {b(std::nullopt)};
    // Memory ends at the installed size, here 16 x 2^30 bytes, whatever the buckets hold.
    EXPECT_DOUBLE_EQ(HistoryChartScale::yMax(Resource::memory, none, 16ull << 30), 17'179'869'184.0);
    EXPECT_DOUBLE_EQ(HistoryChartScale::yMax(Resource::cpu, none, 0), 1.0);
    EXPECT_DOUBLE_EQ(HistoryChartScale::yMax(Resource::heat, none, 0), 3.0);
    EXPECT_DOUBLE_EQ(HistoryChartScale::yMax(Resource::diskActivity, none, 0), 1.15);
    EXPECT_DOUBLE_EQ(HistoryChartScale::yMax(Resource::diskSpace, {b(0.2, 0.5)}, 0), 1.0);
    // The highest high counts, not the average, with 15% of headroom: 2e9 x 1.15 = 2.3e9. In the
    // line above, 0.5 would give 0.575, so the lower limit of 1 applies.
    EXPECT_DOUBLE_EQ(HistoryChartScale::yMax(Resource::diskSpace, {b(1e9, 2e9), b(1e9)}, 0), 2.3e9);
    // A damaged high is left out rather than making the scale infinite.
    EXPECT_DOUBLE_EQ(
        HistoryChartScale::yMax(Resource::diskActivity, {b(1, std::numeric_limits<double>::infinity()), b(2)}, 0), 2.3);
}

TEST(HistoryChartScaleTest, LabelsFromTheTopDown)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(HistoryChartScale::labels(Resource::cpu, 1.0), (V{"100%", "75%", "50%", "25%", "0%"}));
    // The steps are 3, 2.25, 1.5, 0.75 and 0, which round to levels 3, 2, 2, 1 and 0; that is why
    // Hot appears twice.
    EXPECT_EQ(HistoryChartScale::labels(Resource::heat, 3.0), (V{"Very hot", "Hot", "Hot", "Warm", "Normal"}));
    EXPECT_EQ(HistoryChartScale::labels(Resource::diskActivity, 1.15),
              (V{"0 KB/s", "0 KB/s", "0 KB/s", "0 KB/s", "0"}));
    EXPECT_EQ(HistoryChartScale::labels(Resource::memory, 16.0 * 1'073'741'824),
              (V{"16 GB", "12 GB", "8 GB", "4 GB", "0"}));
    // Level 7 lies beyond the named ones and gets an empty label.
    EXPECT_EQ(HistoryChartScale::label(Resource::heat, 7), "");
    // Values no byte count can hold still word safely.
    EXPECT_EQ(HistoryChartScale::label(Resource::diskSpace, -5), "0 MB");
    EXPECT_EQ(HistoryChartScale::label(Resource::memory, std::numeric_limits<double>::quiet_NaN()), "0 GB");
}

}  // namespace
}  // namespace lumetry
