/*
 * Pins the default limits used to judge health, so that a changed number has to be changed here on
 * purpose as well.
 */
#include <gtest/gtest.h>

#include "core/health/Thresholds.h"

namespace lumetry {
namespace {

TEST(Thresholds, StandardSetHoldsTheSixteenLimits)
{
    const Thresholds& t = Thresholds::standard;
    // The named set and a default-made one must be equal, so code that builds its own gets the
    // same limits.
    EXPECT_EQ(t, Thresholds{});
    EXPECT_EQ(t.averageWindow, 60);
    EXPECT_EQ(t.minimumCoverage, 30);
    EXPECT_EQ(t.swapShareOfRAMForStrain, 0.25);
    EXPECT_EQ(t.swapActivityLookback, 300);
    EXPECT_EQ(t.swapTrafficForProblem, 1e7);
    EXPECT_EQ(t.cpuStrain, 0.7);
    EXPECT_EQ(t.cpuProblem, 0.9);
    EXPECT_EQ(t.singleAppCores, 0.9);
    EXPECT_EQ(t.singleAppShare, 0.9);
    EXPECT_EQ(t.singleAppDuration, 300);
    EXPECT_EQ(t.diskFreeStrainFraction, 0.15);
    EXPECT_EQ(t.diskFreeStrainBytes, 30'000'000'000u);
    EXPECT_EQ(t.diskFreeProblemFraction, 0.05);
    EXPECT_EQ(t.diskFreeProblemBytes, 10'000'000'000u);
    EXPECT_EQ(t.diskActivityStrain, 1e8);
    // 14 days in seconds: 14 × 86,400.
    EXPECT_EQ(t.longUptime, 1'209'600);
}

}  // namespace
}  // namespace lumetry
