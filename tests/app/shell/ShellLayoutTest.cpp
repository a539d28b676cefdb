/*
 * Pins the list of sections and the width arithmetic behind the window's layout. The first test
 * walks the section list beside a table of titles, checking that each title converts to its
 * section and back. The second feeds window widths through `ShellLayout::compute` and compares the
 * whole result, with rows on both sides of each tested step.
 */
#include <gtest/gtest.h>

#include "app/shell/AppSection.h"
#include "app/shell/ShellLayout.h"

using namespace lumetry;

TEST(AppSection, SevenSectionsInSidebarOrderWithTitlesAndInspectors)
{
    const char* titles[] = {"Monitor", "Report", "History", "Alerts", "Disk cleanup", "Quick clean", "Settings"};
    ASSERT_EQ(allCases<AppSection>.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        const AppSection s = allCases<AppSection>[i];
        EXPECT_EQ(rawValue(s), titles[i]);
        EXPECT_EQ(fromRaw<AppSection>(titles[i]), s);
        EXPECT_EQ(showsInspector(s), s == AppSection::monitor || s == AppSection::history);
    }
    // Lookup is exact: "monitor" is the enumerator's name rather than its title, and "Disk
    // Cleanup" differs from the title by one capital.
    EXPECT_FALSE(fromRaw<AppSection>("monitor"));
    EXPECT_FALSE(fromRaw<AppSection>("Disk Cleanup"));
}

TEST(ShellLayout, WidthStepsDockingAndSizeClasses)
{
    struct Row {
        double w;
        AppSection section;
        bool open;
        double sidebar;
        bool docked;
        double content;
        ShellSize outer;
        ShellSize inner;
        bool shown;
        bool toggle;
    };
    using S = ShellSize;
    // A docked inspector takes 268, and at 1088 it leaves the content 620: 1088 - 200 - 268. One
    // pixel less and it isn't docked, so the content gets all 887. A window narrower than its
    // sidebar gives a content width of 0, not a negative one.
    const Row rows[] = {
        {720, AppSection::monitor, false, 180, false, 540, S::compact, S::compact, false, true},
        {899, AppSection::report, false, 180, false, 719, S::compact, S::regular, false, false},
        {900, AppSection::report, false, 200, false, 700, S::regular, S::regular, false, false},
        {1087, AppSection::monitor, false, 200, false, 887, S::regular, S::regular, false, true},
        {1088, AppSection::monitor, false, 200, true, 620, S::regular, S::regular, true, false},
        {1180, AppSection::history, false, 200, true, 712, S::regular, S::regular, true, false},
        {1180, AppSection::alerts, false, 200, false, 980, S::regular, S::wide, false, false},
        {1279, AppSection::settings, false, 200, false, 1079, S::regular, S::wide, false, false},
        {1280, AppSection::monitor, false, 220, true, 792, S::wide, S::regular, true, false},
        // The toggle opens the inspector without changing the screen's class.
        {1000, AppSection::monitor, true, 200, false, 800, S::regular, S::regular, true, true},
        {100, AppSection::settings, false, 180, false, 0, S::compact, S::compact, false, false},
    };
    for (const Row& r : rows) {
        const ShellLayout l = ShellLayout::compute(r.w, r.section, r.open);
        SCOPED_TRACE(testing::Message() << r.w << " " << rawValue(r.section));
        EXPECT_EQ(l.sidebarWidth, r.sidebar);
        EXPECT_EQ(l.docked, r.docked);
        EXPECT_EQ(l.contentWidth, r.content);
        EXPECT_EQ(l.outer, r.outer);
        EXPECT_EQ(l.inner, r.inner);
        EXPECT_EQ(l.inspectorShown, r.shown);
        EXPECT_EQ(l.offersToggle, r.toggle);
    }
}
