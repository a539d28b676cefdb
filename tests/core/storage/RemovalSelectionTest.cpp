/*
 * Exercises a list of folders picked for deletion: which nodes may join it, what reason comes back
 * when one may not, how it follows a newer scan and which warnings an item carries. The trees are
 * built by hand, so sizes, locks and children are whatever each test sets. A call to add gives
 * back an empty optional both when it lists the node and when there was nothing to do, so
 * EXPECT_FALSE around it means "not refused" and the list must be checked separately. The rules
 * are reached either through home, extras and profile, or through a ready judge with a function
 * that respells paths.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "core/base/PathParts.h"
#include "core/storage/RemovalSelection.h"

namespace lumetry {
namespace {

// The name is the text after the last slash; a path with no slash is its own name, since npos + 1
// wraps to 0. The size is taken as given and not summed from the children, so a test must keep the
// two in step itself where that matters.
SizeNode folderNode(const std::string& path, std::uint64_t bytes, SizeNodeList children = {})
{
    return {.name = path.substr(path.rfind('/') + 1),
            .path = path,
            .bytes = bytes,
            .isDirectory = true,
            .children = std::move(children)};
}

const std::string macHome = "/Users/me";
// Paths passed in as protected on top of the built-in rules. The first makes /Users/me/Apps
// refusable below, although nodes for that folder are built without children.
const std::vector<std::string> macExtras = {"/Users/me/Apps/Lumetry.app",
                                            "/Users/me/Library/Application Support/Lumetry"};

// Keeps the list's own order, so comparing the result checks the sorting as well as the
// membership.
std::vector<std::string> paths(const RemovalSelection& list)
{
    std::vector<std::string> out;
    for (const SizeNode& n : list.items) out.push_back(n.path);
    return out;
}

TEST(RemovalSelection, NoItemLiesInsideAnother)
{
    RemovalSelection list;
    EXPECT_FALSE(list.add(folderNode("/Users/me/a/b", 10), macHome, macExtras, PathProfile::mac));
    EXPECT_FALSE(list.add(folderNode("/Users/me/c", 30), macHome, macExtras, PathProfile::mac));
    // Adding the parent drops the listed a/b, or its 10 bytes would count twice. What is left runs
    // from largest to smallest: c with 30, then a with 20.
    EXPECT_FALSE(list.add(folderNode("/Users/me/a", 20), macHome, macExtras, PathProfile::mac));
    EXPECT_EQ(paths(list), (std::vector<std::string>{"/Users/me/c", "/Users/me/a"}));

    // Inside a listed folder, or already listed: nothing changes, no refusal.
    EXPECT_FALSE(list.add(folderNode("/Users/me/a/d", 50), macHome, macExtras, PathProfile::mac));
    EXPECT_FALSE(list.add(folderNode("/Users/me/a", 20), macHome, macExtras, PathProfile::mac));
    EXPECT_EQ(list.count(), 2u);

    // /a and /ab are unrelated.
    EXPECT_FALSE(list.add(folderNode("/Users/me/ab", 20), macHome, macExtras, PathProfile::mac));
    // The two items of 20 bytes tie and fall back to path order, a before ab. The total is 30 + 20
    // + 20 = 70, with nothing left over from the dropped a/b.
    EXPECT_EQ(paths(list), (std::vector<std::string>{"/Users/me/c", "/Users/me/a", "/Users/me/ab"}));
    EXPECT_EQ(list.totalBytes(), 70u);
    // Gives the listed folder above a path. An item does not cover itself, and /Users/me/abc
    // shares only leading letters with a and ab, so both of the next lookups come back empty.
    EXPECT_EQ(list.covering("/Users/me/a/x")->path, "/Users/me/a");
    EXPECT_FALSE(list.covering("/Users/me/a"));
    EXPECT_FALSE(list.covering("/Users/me/abc"));
    EXPECT_EQ(RemovalSelection{}.totalBytes(), 0u);
}

TEST(RemovalSelection, RefusesLockedRuledAndHoldingProtectedFolders)
{
    RemovalSelection list;
    SizeNode locked = folderNode("/Users/me/private", 0);
    // The flag alone brings the refusal; nothing in the path is protected.
    locked.isLocked = true;
    EXPECT_EQ(
        list.add(locked, macHome, macExtras, PathProfile::mac)->reason,
        "This account can't read it. Run Lumetry as root, or from an account that can read it, to see and delete it");
    EXPECT_EQ(list.add(folderNode("/Users/me/Documents", 5), macHome, macExtras, PathProfile::mac)->reason,
              "It's one of your main folders");

    // The folder is refused for what its node holds: the harmless first child is passed over and
    // the protected second one is named. This needs the children to be in the node.
    const SizeNode webkit = folderNode(
        "/Users/me/Library/WebKit", 9,
        {folderNode("/Users/me/Library/WebKit/big", 5), folderNode("/Users/me/Library/WebKit/com.apple.Safari", 4)});
    EXPECT_EQ(list.add(webkit, macHome, macExtras, PathProfile::mac)->reason,
              "It holds “com.apple.Safari”, which Lumetry keeps safe");
    // This node has no children, so the app can only be known from macExtras. Protection therefore
    // doesn't depend on the scan having listed what is inside.
    EXPECT_EQ(list.add(folderNode("/Users/me/Apps", 9), macHome, macExtras, PathProfile::mac)->reason,
              "It holds “Lumetry.app”, which Lumetry keeps safe");
    EXPECT_TRUE(list.isEmpty());

    // Linux: a folder that holds ~/.ssh can't go either.
    const SizeNode dotfiles = folderNode("/home/me/old", 9, {folderNode("/home/me/old/x", 9)});
    // The static check gives the verdict without a list. With no extras passed, only the profile's
    // own rules and the node's contents can refuse.
    EXPECT_FALSE(RemovalSelection::refusal(dotfiles, "/home/me", {}, PathProfile::linuxHome));
    EXPECT_EQ(
        RemovalSelection::refusal(folderNode("/home/me/.local/share/Trash", 1), "/home/me", {}, PathProfile::linuxHome)
            ->reason,
        "It's your Trash");
}

// The move refuses a folder holding one this account can't open (what is
// mounted in it can't be seen), so the list refuses it up front with the
// move's words, and a listed folder found holding one on the next scan goes.
TEST(RemovalSelection, AFolderHoldingOneThatCantBeOpenedIsRefusedAsTheMoveRefusesIt)
{
    const std::string home = "/home/me";
    SizeNode locked = folderNode("/home/me/old/deep/locked", 0);
    locked.isLocked = true;
    // The locked folder sits two levels down, beside a readable file-sized sibling, so the check
    // has to search the whole subtree and not just the direct children.
    const SizeNode old =
        folderNode("/home/me/old", 30,
                   {folderNode("/home/me/old/deep", 20, {folderNode("/home/me/old/deep/a", 20), locked}),
                    folderNode("/home/me/old/b", 10)});
    RemovalSelection list;
    const auto refused = list.add(old, home, {}, PathProfile::linuxHome);
    ASSERT_TRUE(refused);
    // The name in the message is the path below the folder being added, "deep/locked", and not the
    // bare name, so the user can tell where to look.
    EXPECT_EQ(refused->reason, "It holds “deep/locked”, which Lumetry can't look inside; give yourself access to it or "
                               "have its owner remove it, then try again");
    EXPECT_TRUE(list.isEmpty());
    // Its other folders may still go; the locked one itself is refused as it was.
    EXPECT_FALSE(list.add(folderNode("/home/me/old/b", 10), home, {}, PathProfile::linuxHome));
    // Asked for directly, the locked folder gets the plain locked wording, not the "It holds"
    // wording meant for a folder above it.
    EXPECT_EQ(list.add(locked, home, {}, PathProfile::linuxHome)->reason, RemovalSelection::lockedReason);

    // Listed while it could all be read; the next scan finds a folder locked.
    RemovalSelection listed;
    // Same path as the refused node above but without the locked child, so it is accepted: the
    // verdict rests on the node handed in.
    ASSERT_FALSE(listed.add(folderNode("/home/me/old", 30, {folderNode("/home/me/old/deep", 20)}), home, {},
                            PathProfile::linuxHome));
    ASSERT_FALSE(listed.add(folderNode("/home/me/other", 5), home, {}, PathProfile::linuxHome));
    // The new tree's node for /home/me/old is judged afresh and fails, so the item leaves the
    // list. Its neighbour still passes and stays.
    listed.reconcile(folderNode("/home/me", 35, {old, folderNode("/home/me/other", 5)}), home, {},
                     PathProfile::linuxHome);
    EXPECT_EQ(paths(listed), std::vector<std::string>{"/home/me/other"});
}

// The folder holding an extra is found by components, whatever the spelling
// of either, and names, as written, the first folder on the way to the extra
// that the rules refuse, where the move's walk down would be refused: the
// extra itself unless a folder above it is kept.
TEST(RemovalSelection, InsideTestReadsExtrasByComponents)
{
    struct Case {
        std::string folder;
        std::vector<std::string> extras;
        PathProfile profile;
        // Empty means the folder may be listed.
        std::optional<std::string> reason;
    };
    const std::string holdsApp = "It holds “Lumetry.app”, which Lumetry keeps safe";
    // The first four rows vary only the spelling: doubled slash, dot and trailing slash, slash on
    // the folder, and "..". Letter case is ignored under the mac profile but counts under
    // linuxHome, as the two apps/Apps rows show. "/Users/me/Ap" is a prefix of the extra's text
    // but not a folder above it. A folder that is itself the extra gets a different reason from
    // one that holds it.
    const std::vector<Case> cases = {
        {"/Users/me/Apps", {"/Users/me//Apps/Lumetry.app"}, PathProfile::mac, holdsApp},
        {"/Users/me/Apps", {"/Users/me/./Apps/Lumetry.app/"}, PathProfile::mac, holdsApp},
        {"/Users/me/Apps/", {"/Users/me/Apps/Lumetry.app"}, PathProfile::mac, holdsApp},
        {"/Users/me/Apps", {"/Users/me/old/../Apps/Lumetry.app"}, PathProfile::mac, holdsApp},
        {"/Users/me/apps", {"/Users/me/Apps/Lumetry.app"}, PathProfile::mac, holdsApp},
        {"/Users/me/Apps", {"/Users/me/Apps"}, PathProfile::mac, "Lumetry needs it to run"},
        {"/Users/me/Ap", {"/Users/me/Apps/Lumetry.app"}, PathProfile::mac, std::nullopt},
        {"/home/me/apps",
         {"/home/me/apps//lumetry/bin/lumetry"},
         PathProfile::linuxHome,
         "It holds “lumetry/bin/lumetry”, which Lumetry keeps safe"},
        {"/home/me/Apps", {"/home/me/apps/lumetry/bin/lumetry"}, PathProfile::linuxHome, std::nullopt},
    };
    for (const Case& c : cases) {
        // The home has to fit the profile of the row, so it is picked from the folder's prefix.
        const auto got = RemovalSelection::refusal(
            folderNode(c.folder, 1), c.folder.starts_with("/home") ? "/home/me" : macHome, c.extras, c.profile);
        // Both sides are turned into optional strings, so one comparison covers "not refused" and
        // the exact wording, without reading a reason that isn't there.
        EXPECT_EQ(got ? std::optional<std::string>(got->reason) : std::nullopt, c.reason) << c.folder;
    }
}

// With a spelling, as of a tree scanned under a link to the home, a node is
// judged by its spelling and what the tree holds inside it by that spelling
// and the names below it; a node whose spelling can't be told is refused. A
// folder holding an extra names the first kept folder on the way to it.
TEST(RemovalSelection, JudgesEachNodeByItsSpelling)
{
    // Everything here is spelled under /real/me, while the nodes below use /link/me; no rule could
    // match without the respelling. The extra lies inside conf, which has a rule of its own, so
    // conf is the name expected for work/box.
    const RemovalRules::Judge judge(
        "/real/me", {"/real/me/work/box/conf/Lumetry"},
        {{.path = "/real/me/work/box/conf", .reason = std::string(RemovalRules::sharedReason), .exact = true},
         {.path = "/real/me/notes/kept", .reason = std::string(RemovalRules::keysReason)}},
        PathProfile::linuxHome);
    // Turns a scanned path into the spelling the judge knows, for example /link/me/notes into
    // /real/me/notes. An empty result stands for a path whose spelling can't be told, and that
    // must lead to a refusal.
    const RemovalSelection::Spelling spelling = [](std::string_view path) -> std::optional<std::string> {
        if (path.find("unseen") != std::string_view::npos) return std::nullopt;
        return PathParts::rerooted(path, "/link/me", "/real/me");
    };
    struct Case {
        SizeNode node;
        std::optional<std::string> reason;
    };
    // The steps after the loop use entries 2 and 3 by index, so add new cases at the end. Those
    // two differ only in the child: the notes folder is refused when its node holds "kept" and
    // allowed when it holds "other". The work/box node has no children, so "conf" comes from the
    // extra's path.
    const std::vector<Case> cases = {
        {folderNode("/link/me/Documents", 1), "It's one of your main folders"},
        {folderNode("/link/me/work/box", 1), "It holds “conf”, which Lumetry keeps safe"},
        {folderNode("/link/me/notes", 2, {folderNode("/link/me/notes/kept", 1)}),
         "It holds “kept”, which Lumetry keeps safe"},
        {folderNode("/link/me/notes", 2, {folderNode("/link/me/notes/other", 1)}), std::nullopt},
        {folderNode("/link/me/unseen", 1), "Lumetry couldn't find it on disk"},
    };
    for (const Case& c : cases) {
        const auto got = RemovalSelection::refusal(c.node, judge, spelling);
        EXPECT_EQ(got ? std::optional<std::string>(got->reason) : std::nullopt, c.reason) << c.node.path;
    }
    RemovalSelection list;
    ASSERT_FALSE(list.add(cases[3].node, judge, spelling));
    // The list stores the path as scanned, under /link/me; the respelled path serves only for
    // judging.
    EXPECT_EQ(paths(list), std::vector<std::string>{"/link/me/notes"});
    // The newer tree shows "kept" inside notes, so the item allowed a moment ago is dropped.
    list.reconcile(folderNode("/link/me", 3, {cases[2].node}), judge, spelling);
    EXPECT_TRUE(list.isEmpty());
}

TEST(RemovalSelection, TotalStopsAtTheLargestSize)
{
    RemovalSelection list;
    ASSERT_FALSE(list.add(folderNode("/Users/me/a", UINT64_MAX), macHome, macExtras, PathProfile::mac));
    ASSERT_FALSE(list.add(folderNode("/Users/me/b", 2), macHome, macExtras, PathProfile::mac));
    // A plain sum would wrap round: UINT64_MAX + 2 is 1, which would show a huge selection as
    // almost nothing.
    EXPECT_EQ(list.totalBytes(), UINT64_MAX);
}

TEST(RemovalSelection, ToggleAndOrder)
{
    RemovalSelection list;
    const SizeNode b = folderNode("/Users/me/b", 10);
    EXPECT_FALSE(list.add(b, macHome, macExtras, PathProfile::mac));
    EXPECT_FALSE(list.add(folderNode("/Users/me/a", 10), macHome, macExtras, PathProfile::mac));
    // Equal sizes again, this time added in reverse: path order decides, not the order of adding.
    EXPECT_EQ(paths(list), (std::vector<std::string>{"/Users/me/a", "/Users/me/b"}));
    // Toggling a listed node takes it out, and toggling it again puts it back through the same
    // arguments as add. Neither is a refusal here, so the list has to be asked which of the two
    // happened.
    EXPECT_FALSE(list.toggle(b, macHome, macExtras, PathProfile::mac));
    EXPECT_FALSE(list.contains("/Users/me/b"));
    EXPECT_FALSE(list.toggle(b, macHome, macExtras, PathProfile::mac));
    EXPECT_TRUE(list.contains("/Users/me/b"));
    // Removing a path that isn't listed leaves the list alone.
    list.remove("/Users/me/nothing");
    EXPECT_EQ(list.count(), 2u);
    list.clear();
    EXPECT_TRUE(list.isEmpty());
}

TEST(RemovalSelection, ReconcileFollowsTheNewTree)
{
    RemovalSelection list;
    // All five start as allowed, 10 bytes each, and each is named after what the next tree does to
    // it.
    for (const char* p :
         {"/Users/me/gone", "/Users/me/locked", "/Users/me/grew", "/Users/me/now-unsafe", "/Users/me/same"}) {
        ASSERT_FALSE(list.add(folderNode(p, 10), macHome, macExtras, PathProfile::mac));
    }
    SizeNode locked = folderNode("/Users/me/locked", 0);
    locked.isLocked = true;
    const SizeNode root = folderNode("/Users/me", 500,
                                     {folderNode("/Users/me/grew", 300), locked, folderNode("/Users/me/now-unsafe", 20),
                                      folderNode("/Users/me/same", 10)});
    std::vector<std::string> laterExtras = macExtras;
    // The tree can't show this change, as now-unsafe has no children in it; only the later extras
    // make that folder refusable.
    laterExtras.push_back("/Users/me/now-unsafe/Lumetry.app");
    list.reconcile(root, macHome, laterExtras, PathProfile::mac);
    EXPECT_EQ(paths(list), (std::vector<std::string>{"/Users/me/grew", "/Users/me/same"}));
    // A kept item takes the new node's size, 300 in place of 10, so totals and order follow the
    // latest scan.
    EXPECT_EQ(list.items[0].bytes, 300u);
}

TEST(RemovalSelection, Cautions)
{
    // The marker and the .git child each bring a line, the project's own first.
    SizeNode project = folderNode("/Users/me/code/app", 100, {folderNode("/Users/me/code/app/.git", 50)});
    project.markers = std::vector<std::string>{"package.json"};
    EXPECT_EQ(RemovalSelection::cautions(project, macHome, nullptr, PathProfile::mac),
              (std::vector<std::string>{
                  "Deleting this JavaScript project deletes its code too, not only the parts that can be rebuilt.",
                  "This is the project's change history. Your code stays, but past versions are lost."}));

    // Many app folders: three lines at most, then the private-folders line.
    SizeNode locked = folderNode("/Users/me/old/Library/Locked", 0);
    locked.isLocked = true;
    const SizeNode old = folderNode(
        "/Users/me/old", 100,
        {folderNode("/Users/me/old/Library", 100,
                    {locked, folderNode("/Users/me/old/Library/A", 1), folderNode("/Users/me/old/Library/B", 1),
                     folderNode("/Users/me/old/Library/C", 1), folderNode("/Users/me/old/Library/D", 1)})});
    // The locked node's path lies outside this folder, yet the private line is expected: what
    // counts is the flag on a node within the tree, not where its path points.
    const SizeNode nested =
        folderNode("/Users/me/Library/Stuff", 100, {locked, folderNode("/Users/me/Library/Stuff/x", 1)});
    const auto lines = RemovalSelection::cautions(nested, macHome, nullptr, PathProfile::mac);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Stuff keeps its data here. Deleting it resets Stuff, so you may lose its settings, "
                        "sign-ins or saved work. Quit Stuff first.");
    EXPECT_EQ(lines[1], RemovalSelection::privateInsideCaution);
    // Library below another folder is no app-data folder; only the locked folder speaks.
    EXPECT_EQ(RemovalSelection::cautions(old, macHome, nullptr, PathProfile::mac),
              std::vector<std::string>{std::string(RemovalSelection::privateInsideCaution)});

    // The library paths lie two levels down, but their nodes are direct children; no p1 to p4
    // nodes exist.
    SizeNode repos = folderNode("/Users/me/repos", 100);
    SizeNodeList kids;
    for (const char* name : {"p1", "p2", "p3", "p4"}) {
        kids.push_back(folderNode(std::string("/Users/me/repos/") + name + "/x.photoslibrary", 1));
    }
    kids.push_back(folderNode("/Users/me/repos/m.musiclibrary", 1));
    kids.push_back(folderNode("/Users/me/repos/.orbstack", 1));
    kids.push_back(folderNode("/Users/me/repos/g/.git", 1));
    kids.push_back(locked);
    repos.children = kids;
    const auto capped = RemovalSelection::cautions(repos, macHome, nullptr, PathProfile::mac);
    // The children offer more than three reasons to warn, but only three lines come through. The
    // private line is added on top and stays last, so the cap can't push it out.
    ASSERT_EQ(capped.size(), 4u);
    EXPECT_EQ(capped[3], RemovalSelection::privateInsideCaution);
}

}  // namespace
}  // namespace lumetry
