/*
 * Pins the sample plan, which other tests rely on, by the order of its groups, its item counts and
 * a few items picked by position. The Mac layout is asked for by name, while a call without a
 * profile gives this build's own sample. A change to the sample's order or sizes has to be matched
 * here.
 */
#include "app/space/CleanerFixture.h"

#include <gtest/gtest.h>

namespace lumetry {
namespace {

TEST(CleanerFixture, FiveGroupsOfSampleItemsUnderTheSampleHome)
{
    const CleanPlan plan = CleanerFixture::plan(PathProfile::mac);
    std::vector<std::string> ids;
    std::size_t items = 0;
    for (const CleanGroupPlan& g : plan.groups) {
        ids.push_back(g.id());
        items += g.items.size();
        for (const CleanItem& item : g.items) EXPECT_TRUE(item.path.starts_with("/Users/me/")) << item.path;
    }
    EXPECT_EQ(
        ids, (std::vector<std::string>{"old-logs", "developer-caches", "app-caches", "xcode-build", "device-support"}));
    EXPECT_EQ(items, 50u);
    EXPECT_EQ(plan.groups[0].items[0],
              (CleanItem{"/Users/me/Library/Logs/DiagnosticReports", "DiagnosticReports", 210'000'000}));
    EXPECT_EQ(plan.groups[1].items[0], (CleanItem{"/Users/me/.npm/_cacache", "npm cache", 3'100'000'000}));
    const auto& apps = plan.groups[2];
    ASSERT_EQ(apps.items.size(), 40u);
    EXPECT_EQ(apps.items[6],
              (CleanItem{"/Users/me/Library/Caches/com.example.helper1", "com.example.helper1", 136'000'000}));
    EXPECT_EQ(apps.items[39].bytes, 4'000'000u);
    ASSERT_EQ(apps.skipped.size(), 2u);
    EXPECT_EQ(apps.skipped[1].reason, "com.tinyspeck.slackmacgap is open");
    EXPECT_EQ(plan.groups[4].items[0].path,
              "/Users/me/Library/Developer/Xcode/iOS DeviceSupport/iPhone15,2 17.4 (21E219)");
    // The confirm sheet's tests count on this group for their lines about the Trash.
    EXPECT_EQ(plan.groups[3].group.action, CleanAction::trash);
}

// This build's sample has only the groups its catalogue offers: no old logs
// and no Xcode files, which can't exist here.
TEST(CleanerFixture, TheLinuxSampleLeavesOutTheGroupsLinuxHasNoPlaceFor)
{
    const CleanPlan plan = CleanerFixture::plan();
    std::vector<std::string> ids;
    std::size_t items = 0;
    for (const CleanGroupPlan& g : plan.groups) {
        ids.push_back(g.id());
        items += g.items.size();
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"developer-caches", "app-caches"}));
    // The Mac sample holds 50 items in five groups; here two groups hold 44.
    EXPECT_EQ(items, 44u);
    // The model made without a profile starts with the same 44 items, all ticked.
    EXPECT_EQ(CleanerFixture::model()->ticked().size(), 44u);
}

}  // namespace
}  // namespace lumetry
