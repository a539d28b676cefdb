/*
 * Exercises the cleaning plan, from found items to ticks, totals and batches, and then the checks
 * that hold an item back while a program uses it. Tests start from a plan with one entry per
 * catalogue group and fill in items by index, so those indexes depend on the catalogue's order.
 * Ticks are sets of item paths, and the same set drives tick state, byte totals and removal
 * batches. A file with several names is counted only when its last name goes, which the
 * shared-file tests trace case by case.
 */
#include <gtest/gtest.h>

#include "core/storage/CleanPlan.h"
#include "core/storage/CleanerCatalog.h"
#include "core/storage/CleanerRunning.h"

namespace lumetry {
namespace {

// Group plans follow the mac catalogue order: 0 developer caches, 1 app caches, 2 old logs, 3
// Xcode build files, 4 device support. Reordering the catalogue breaks the indexes used below.
CleanPlan emptyPlan()
{
    CleanPlan plan;
    for (const CleanGroup& g : CleanerCatalog::groups(PathProfile::mac)) plan.groups.push_back({g, {}, {}});
    return plan;
}

TEST(CleanPlan, EmptyPlan)
{
    const CleanPlan plan = emptyPlan();
    EXPECT_TRUE(plan.visibleGroups().empty());
    // A ticked path that no group holds is ignored, not an error.
    EXPECT_TRUE(plan.batches({"/x"}).empty());
    EXPECT_TRUE(plan.allItemIDs().empty());
    EXPECT_EQ(plan.totals({"/x"}), CleanTotals{});
}

TEST(CleanPlan, GroupLines)
{
    // The reason's wording picks the summary: "is open" gives "open", "is running" gives "in use".
    CleanGroupPlan g{CleanerCatalog::groups(PathProfile::mac)[1], {}, {{"Slack", "Slack is open"}}};
    EXPECT_EQ(g.detail(), "0 items, 1 skipped because it is open");
    g.skipped = {{"npm cache", "npm is running"}};
    EXPECT_EQ(g.detail(), "0 items, 1 skipped because it is in use");
    // In a mix, one open app is enough to make the whole count read "open"; "in use" needs every
    // counted skip to be a running tool.
    g.skipped = {{"npm cache", "npm is running"}, {"Slack", "Slack is open"}};
    g.items = {{"/a", "a", 1}, {"/b", "b", 2}, {"/c", "c", 3}};
    EXPECT_EQ(g.detail(), "3 items, 2 skipped because they are open");
    g.skipped = {{"npm cache", "npm is running"}, {"pip cache", "pip is running"}};
    EXPECT_EQ(g.detail(), "3 items, 2 skipped because they are in use");
    // One item checks the singular, and an empty skip list drops the second clause entirely.
    g.items.resize(1);
    g.skipped.clear();
    EXPECT_EQ(g.detail(), "1 item");
    // What the removal would refuse is counted apart, in its own words, and
    // never makes the others "open".
    const CleanSkip kept{"foo.bar", "It holds “sub”, which Lumetry can't look inside", true};
    g.skipped = {kept};
    EXPECT_EQ(g.detail(), "1 item, 1 left alone for safety");
    // Three skips split into one in use and two refused, so the refusals do not raise the first
    // count.
    g.skipped = {{"npm cache", "npm is running"}, kept, kept};
    EXPECT_EQ(g.detail(), "1 item, 1 skipped because it is in use, 2 left alone for safety");

    CleanPlan plan = emptyPlan();
    plan.groups[1].skipped = {{"Slack", "Slack is open"}};
    // A group with skips but no items stays hidden, since there is nothing in it to tick.
    EXPECT_TRUE(plan.visibleGroups().empty());
}

TEST(CleanPlan, TicksTotalsAndBatches)
{
    CleanPlan plan = emptyPlan();
    plan.groups[0].items = {{"/dev/a", "a", 10}, {"/dev/B", "B", 10}};
    plan.groups[2].items = {{"/logs/x", "x", 5}};
    plan.groups[3].items = {{"/xcode/d", "d", 100}};

    EXPECT_EQ(plan.groups[0].tickState({"/dev/a"}), CleanTickState::some);
    EXPECT_EQ(plan.groups[0].tickState({"/dev/a", "/dev/B"}), CleanTickState::all);
    // An unknown path does not count as a tick, and below it adds no bytes beside a real one.
    EXPECT_EQ(plan.groups[0].tickState({"/nowhere"}), CleanTickState::none);
    // A group without items is none, not all, even when everything in the plan is ticked.
    EXPECT_EQ(plan.groups[1].tickState(plan.allItemIDs()), CleanTickState::none);
    EXPECT_EQ(plan.groups[0].tickedBytes({"/dev/a", "/nowhere"}), 10u);

    // Visible groups run from largest to smallest: 100 for Xcode, 20 for developer caches, 5 for
    // logs. The plan's own groups keep their catalogue order.
    const auto visible = plan.visibleGroups();
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_EQ(visible[0].id(), "xcode-build");
    EXPECT_EQ(visible[1].id(), "developer-caches");
    EXPECT_EQ(visible[1].items[0].name, "B");  // equal sizes: capitals first
    EXPECT_EQ(visible[2].id(), "old-logs");

    const CleanTotals all = plan.totals(plan.allItemIDs());
    // Deleted bytes are 10 + 10 + 5 = 25, trashed bytes are 100, and four items are ticked.
    EXPECT_EQ(all, (CleanTotals{25, 100, 4}));
    EXPECT_EQ(all.bytes(), 125u);

    // Groups with the same action merge into one batch. Items stay in plan order, so a precedes B
    // here although the visible list puts B first.
    const auto batches = plan.batches(plan.allItemIDs());
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].action, CleanAction::delete_);  // deletions first, though Xcode shows first
    EXPECT_EQ(batches[0].items,
              (std::vector<CleanItem>{{"/dev/a", "a", 10}, {"/dev/B", "B", 10}, {"/logs/x", "x", 5}}));
    EXPECT_EQ(batches[1].action, CleanAction::trash);

    // An action with no ticked items gets no batch, so there is no empty deletion step.
    const auto trashOnly = plan.batches({"/xcode/d"});
    ASSERT_EQ(trashOnly.size(), 1u);
    EXPECT_EQ(trashOnly[0].action, CleanAction::trash);
}

TEST(CleanPlan, SizesStopAtTheLargestValue)
{
    CleanPlan plan = emptyPlan();
    // A plain 64-bit sum of these two would wrap round to 1 and show a huge group as nearly empty.
    plan.groups[0].items = {{"/a", "a", UINT64_MAX}, {"/b", "b", 2}};
    plan.groups[3].items = {{"/c", "c", 3}};
    EXPECT_EQ(plan.groups[0].bytes(), UINT64_MAX);
    EXPECT_EQ(plan.groups[0].tickedBytes(plan.allItemIDs()), UINT64_MAX);
    const CleanTotals totals = plan.totals(plan.allItemIDs());
    EXPECT_EQ(totals.deleteBytes, UINT64_MAX);
    // Adding the 3 trashed bytes to a full delete total must also stop at the limit.
    EXPECT_EQ(totals.bytes(), UINT64_MAX);
}

// Files of several names, as the planner records them.
LinkedFile shared(std::uint64_t inode, std::uint32_t namesInside, std::uint32_t links, std::uint64_t bytes)
{
    // One device for all, so the inode alone tells these files apart. The bytes are freed only
    // when the names removed add up to links.
    return {.device = 1, .inode = inode, .namesInside = namesInside, .links = links, .bytes = bytes};
}

// A plan of a delete group and a trash group whose items share files: 1 (a
// and b hold its only names), 2 (a and t) and 3 (a and b, with a third name
// outside every item).
CleanPlan sharingPlan()
{
    CleanPlan plan = emptyPlan();
    // An item's own bytes leave out its linked files: a is 10 here even though it names files of
    // 1000, 500 and 7000 bytes. File 3 has three links but only two names in the plan, so no
    // choice of items can free it.
    plan.groups[0].items = {
        {.path = "/dev/a",
         .name = "a",
         .bytes = 10,
         .linked = {shared(1, 1, 2, 1000), shared(2, 1, 2, 500), shared(3, 1, 3, 7000)}},
        {.path = "/dev/b", .name = "b", .bytes = 20, .linked = {shared(1, 1, 2, 1000), shared(3, 1, 3, 7000)}}};
    plan.groups[3].items = {{.path = "/xcode/t", .name = "t", .bytes = 40, .linked = {shared(2, 1, 2, 500)}}};
    return plan;
}

TEST(CleanPlan, AFileTheItemsShareCountsOnceAndOnlyWhenEveryNameOfItGoes)
{
    // Ticking a alone gives 10, as b still names file 1 and t still names file 2. Ticking a and b
    // adds file 1's 1000 once, not twice. Ticking a and t frees file 2's 500, credited to the
    // Trash because deletions run first and t removes the last name.
    const CleanPlan plan = sharingPlan();
    const struct {
        CleanTicks ticked;
        CleanTotals totals;
    } cases[] = {
        {{}, {0, 0, 0}},
        {{"/dev/a"}, {10, 0, 1}},
        {{"/dev/b"}, {20, 0, 1}},
        {{"/dev/a", "/dev/b"}, {10 + 20 + 1000, 0, 2}},
        // Deleted first: a's name of u goes with it, t's with the Trash.
        {{"/dev/a", "/xcode/t"}, {10, 40 + 500, 2}},
        {{"/dev/b", "/xcode/t"}, {20, 40, 2}},
        {{"/dev/a", "/dev/b", "/xcode/t"}, {1030, 540, 3}},
    };
    for (const auto& c : cases) {
        std::string ticked;
        for (const auto& id : c.ticked) ticked += id + " ";
        EXPECT_EQ(plan.totals(c.ticked), c.totals) << ticked;
        // Group 0 is the one delete group with items here, so its own ticked bytes must equal the
        // plan's delete total.
        EXPECT_EQ(plan.groups[0].tickedBytes(c.ticked), c.totals.deleteBytes) << ticked;
    }
    // Taken alone, the group frees file 1 and gives 10 + 20 + 1000.
    EXPECT_EQ(plan.groups[0].bytes(), 1030u);
    // Taken alone, t leaves file 2 alive through a's name, so its 500 bytes are not counted.
    EXPECT_EQ(plan.groups[3].bytes(), 40u);
    // Shown by what each gives back: the group of a and b before t's.
    EXPECT_EQ(plan.visibleGroups().front().id(), "developer-caches");
}

TEST(CleanPlan, KeepsOnlyTheLinkedFilesSomeChoiceOfItemsFrees)
{
    CleanPlan plan = sharingPlan();
    // File 4 has three names, two in c and one in d, so removing both items frees it. File 5 has a
    // second name that no item holds.
    plan.groups[1].items = {
        {.path = "/app/c", .name = "c", .bytes = 5, .linked = {shared(4, 2, 3, 90)}},
        {.path = "/app/d", .name = "d", .bytes = 5, .linked = {shared(4, 1, 3, 90), shared(5, 1, 2, 80)}}};
    const CleanTotals before = plan.totals(plan.allItemIDs());
    plan.keepReachableLinks();
    // File 3 is dropped from a and b because their two names fall short of its three links. Files
    // 1 and 2 stay, since ticking the right pair of items frees them.
    EXPECT_EQ(plan.groups[0].items[0].linked, (std::vector<LinkedFile>{shared(1, 1, 2, 1000), shared(2, 1, 2, 500)}));
    EXPECT_EQ(plan.groups[0].items[1].linked, (std::vector<LinkedFile>{shared(1, 1, 2, 1000)}));
    EXPECT_EQ(plan.groups[1].items[0].linked, (std::vector<LinkedFile>{shared(4, 2, 3, 90)}));
    EXPECT_EQ(plan.groups[1].items[1].linked, (std::vector<LinkedFile>{shared(4, 1, 3, 90)}));
    EXPECT_EQ(plan.groups[3].items[0].linked, (std::vector<LinkedFile>{shared(2, 1, 2, 500)}));
    // Dropping a link that could never count must leave the totals as they were.
    EXPECT_EQ(plan.totals(plan.allItemIDs()), before);
    // Deleted: 1030 from a and b, 10 from c and d themselves, 90 from file 4. Trashed: 40 + 500.
    // Five items in all.
    EXPECT_EQ(before, (CleanTotals{1030 + 10 + 90, 540, 5}));
}

TEST(CleanPlan, EqualGroupsOrderByTitle)
{
    CleanPlan plan = emptyPlan();
    // The catalogue puts developer caches first, so a tie left in plan order would fail here.
    plan.groups[0].items = {{"/a", "a", 5}};
    plan.groups[1].items = {{"/b", "b", 5}};
    const auto visible = plan.visibleGroups();
    EXPECT_EQ(visible[0].group.title, "App caches");
    EXPECT_EQ(visible[1].group.title, "Developer caches");
}

TEST(CleanerRunning, Pauses)
{
    const auto& groups = CleanerCatalog::groups(PathProfile::mac);
    const CleanSource& npm = groups[0].sources[0];
    const CleanSource& appCaches = groups[1].sources[0];
    const CleanSource& xcode = groups[3].sources[0];

    EXPECT_EQ(CleanerRunning::pause(npm, std::nullopt, {{}, {"npx"}}), "npx is running");
    // node alone does not pause the npm cache, as it runs many programs that have nothing to do
    // with npm.
    EXPECT_EQ(CleanerRunning::pause(npm, std::nullopt, {{}, {"node"}}), std::nullopt);
    EXPECT_EQ(CleanerRunning::pause(xcode, "x", {{"com.apple.dt.xcode"}, {}}), "Xcode is open");

    const RunningSet editor{{"com.example.editor"}, {}};
    // Letter case is ignored, and either ID may extend the other at a dot: a helper of the running
    // editor matches, and so does the shorter com.example. The text keeps the folder's own
    // spelling.
    for (const char* child : {"com.example.editor", "Com.Example.Editor", "com.example.editor.helper", "com.example"}) {
        EXPECT_EQ(CleanerRunning::pause(appCaches, std::string(child), editor), std::string(child) + " is open");
    }
    // The running ID is a prefix of this name, but the match does not end at a dot.
    EXPECT_EQ(CleanerRunning::pause(appCaches, std::string("com.example.editorial"), editor), std::nullopt);
    EXPECT_EQ(CleanerRunning::pause(appCaches, std::nullopt, editor), std::nullopt);
    EXPECT_EQ(CleanerRunning::pause(appCaches, std::string("Slack"), {{}, {"slack"}}), "Slack is open");

    CleanSource both = npm;
    both.bundleIDs = {"com.example.editor"};
    // Both the tool and the app match here, and the tool's reason is the one reported.
    EXPECT_EQ(CleanerRunning::pause(both, std::nullopt, {{"com.example.editor"}, {"npm"}}), "npm is running");
    CleanSource odd = xcode;
    // An ID of nothing but dots still gives a reason, worded with the ID itself.
    odd.bundleIDs = {".."};
    EXPECT_EQ(CleanerRunning::pause(odd, std::nullopt, {{".."}, {}}), ".. is open");
}

TEST(CleanerRunning, InUseWhenAProcessHoldsTheItemOrSomethingInsideIt)
{
    // Each entry pairs an open path with the program holding it. An empty program name must still
    // block, with a general wording in place of the name.
    const RunningSet running{.bundleIDs = {},
                             .names = {},
                             .openPaths = {{"/h/.cache/mozilla/firefox/cache2/entries/A1", "firefox"},
                                           {"/h/.cache/tool", "make"},
                                           {"/h/.cache", "bash"},
                                           {"/h/.cache/nameless/x", ""}}};
    const struct {
        const char* path;
        std::optional<std::string> reason;
    } cases[] = {
        {"/h/.cache/mozilla", "firefox is running"},
        {"/h/.cache/mozilla/firefox", "firefox is running"},
        {"/h/.cache/tool", "make is running"},  // a working folder itself
        {"/h/.cache/moz", std::nullopt},        // a shared name prefix is not "inside"
        {"/h/.cache/mozilla-old", std::nullopt},
        {"/h/.cache/tool2", std::nullopt},
        {"/h/.cache/other", std::nullopt},  // holding the parent holds no child
        {"/h/.cache/nameless", "A program is running"},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanerRunning::inUse(c.path, running), c.reason) << c.path;
    // With nothing running, the same path that firefox held above is free.
    EXPECT_EQ(CleanerRunning::inUse("/h/.cache/mozilla", RunningSet{}), std::nullopt);
}

}  // namespace
}  // namespace lumetry
