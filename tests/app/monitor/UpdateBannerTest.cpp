/*
 * Checks the two texts UpdateBanner offers for an update state, and that a banner without an
 * updater starts hidden.
 */
#include <gtest/gtest.h>

#include "app/monitor/UpdateBanner.h"

using namespace lumetry;

TEST(UpdateBannerTest, OnlyAnOfferedVersionMakesARow)
{
    // The offered 1.5 belongs in the first text, the installed 1.4 in the second.
    const auto row = UpdateBanner::row(UpdateState::available("1.5", QString("notes")), "1.4");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->first, "Install Lumetry 1.5…");
    EXPECT_EQ(row->second, "You have 1.4");
    for (const UpdateState& s : {UpdateState::idle(), UpdateState::checking(), UpdateState::upToDate(),
                                 UpdateState::failed("Couldn't reach example.org")})
        EXPECT_FALSE(UpdateBanner::row(s, "1.4"));
    // Without an updater the banner takes no room.
    UpdateBanner banner(nullptr);
    EXPECT_TRUE(banner.isHidden());
}
