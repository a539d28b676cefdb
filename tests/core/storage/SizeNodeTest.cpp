/*
 * Checks a tree of measured files and folders: finding a node by path, listing the nodes on the
 * way to it, ranking the biggest files, and editing. An edit hands back a new tree and leaves its
 * input as it was, carrying the size change up through each folder above the edited node. Removing
 * keeps the children's order while replacing sorts them again, and subtrees the edit doesn't touch
 * are shared between the two trees. Most tests start from the same small sample, so changing its
 * sizes shifts many expected numbers.
 */
#include <gtest/gtest.h>

#include "core/storage/SizeNode.h"

namespace lumetry {
namespace {

// Adds a slash only when the parent doesn't end in one, so "/" and "r" give "/r" and not "//r".
SizeNode file(std::string parent, std::string name, std::uint64_t bytes)
{
    std::string path = parent.ends_with("/") ? parent + name : parent + "/" + name;
    return {.name = name, .path = path, .bytes = bytes};
}

// The size is not derived from the children: in the sample, a has 60 bytes while its children add
// up to 55. The tests rely on that remainder surviving edits.
SizeNode folder(std::string parent, std::string name, std::uint64_t bytes, SizeNodeList children = {},
                std::uint64_t restBytes = 0)
{
    SizeNode node = file(std::move(parent), std::move(name), bytes);
    node.isDirectory = true;
    node.children = std::move(children);
    node.restBytes = restBytes;
    return node;
}

// /r (100): a (60: a/x 40 file, a/y 15 folder: a/y/z 10 file), ab (30 file), locked
SizeNode sample()
{
    SizeNode locked = folder("/r", "locked", 0);
    locked.isLocked = true;
    locked.category = StorageCategory::system;
    SizeNode root =
        folder("/", "r", 100,
               {folder("/r", "a", 60, {file("/r/a", "x", 40), folder("/r/a", "y", 15, {file("/r/a/y", "z", 10)})}),
                file("/r", "ab", 30), locked});
    return root;
}

TEST(SizeNode, FindFollowsTheFirstMatchingChild)
{
    const SizeNode root = sample();
    // The search starts with the node itself, so a root's own path finds the root.
    EXPECT_EQ(root.find("/r"), root);
    EXPECT_EQ(root.find("/r/a/y/z")->bytes, 10u);
    EXPECT_EQ(root.find("/r/ab")->bytes, 30u);  // /r/a is a string prefix of /r/ab, not its parent
    EXPECT_FALSE(root.find("/r/a/none"));
    EXPECT_FALSE(root.find("/elsewhere"));
    // A file has no children to go down into, so a path below it finds nothing.
    EXPECT_FALSE(file("/r", "f", 1).find("/r/f/x"));
}

TEST(SizeNode, ChainIsTheBreadcrumb)
{
    const SizeNode root = sample();
    const auto chain = root.chain("/r/a/y/z");
    // Both ends are included: /r, /r/a, /r/a/y, /r/a/y/z.
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[0].path, "/r");
    EXPECT_EQ(chain[3].path, "/r/a/y/z");
    EXPECT_EQ(root.chain("/r").size(), 1u);
    EXPECT_TRUE(root.chain("/other").empty());
    // The way to /r/a exists but the last step doesn't. The result is empty, not the part that
    // matched.
    EXPECT_TRUE(root.chain("/r/a/folded").empty());
}

TEST(SizeNode, RootOfWholeDiskFormsNoDoubleSlash)
{
    SizeNode root = folder("/", "usr", 10, {folder("/", "usr", 8, {file("/usr", "lib", 5)})});
    root.name = "/";
    // Set by hand after building, because the helper can't form a bare "/" from a parent and a
    // name. Every path starts with this root, which a test for "root path plus slash" would miss.
    root.path = "/";
    EXPECT_EQ(root.children[0].path, "/usr");
    EXPECT_EQ(root.find("/usr/lib")->bytes, 5u);
    EXPECT_EQ(root.chain("/usr/lib").size(), 3u);
    const SizeNode trimmed = root.removing({"/usr/lib"});
    // The 5 bytes come off each level: 10 to 5 at the root and 8 to 3 at /usr.
    EXPECT_EQ(trimmed.bytes, 5u);
    EXPECT_EQ(trimmed.find("/usr")->bytes, 3u);
}

TEST(SizeNode, BiggestFiles)
{
    const SizeNode root = sample();
    const auto files = root.biggestFiles(10);
    // Only files are ranked, from all depths together: 40, 30 and 10. The folders y and locked
    // don't appear.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].path, "/r/a/x");
    EXPECT_EQ(files[1].path, "/r/ab");
    EXPECT_EQ(files[2].path, "/r/a/y/z");
    EXPECT_EQ(root.biggestFiles(1).size(), 1u);
    EXPECT_TRUE(root.biggestFiles(0).empty());
    // A negative limit acts like zero and must not turn into a huge unsigned count.
    EXPECT_TRUE(root.biggestFiles(-3).empty());
    const SizeNode ties = folder("/", "t", 9, {file("/t", "b", 3), file("/t", "a", 3), file("/t", "C", 3)});
    const auto tied = ties.biggestFiles(5);
    // Equal sizes fall back to path order with capitals before small letters, so C precedes a.
    EXPECT_EQ(tied[0].path, "/t/C");
    EXPECT_EQ(tied[1].path, "/t/a");
    EXPECT_EQ(tied[2].path, "/t/b");
}

TEST(SizeNode, RemovingReducesAncestorsWithoutResorting)
{
    const SizeNode root = sample();
    EXPECT_EQ(root.removing({}), root);
    // The root can't be removed from its own tree; asking for that changes nothing, just like an
    // unknown path.
    EXPECT_EQ(root.removing({"/r"}), root);
    EXPECT_EQ(root.removing({"/r/nothing"}), root);

    const SizeNode trimmed = root.removing({"/r/a/x"});
    EXPECT_EQ(trimmed.bytes, 60u);
    EXPECT_EQ(trimmed.children[0].path, "/r/a");  // 20 bytes now, still before /r/ab (30)
    EXPECT_EQ(trimmed.children[0].bytes, 20u);
    EXPECT_EQ(trimmed.children[1].path, "/r/ab");
    EXPECT_EQ(root.find("/r/a")->bytes, 60u);  // the input is untouched

    // Two removals at different depths in one call: 100 - 10 - 30 = 60 at the root, and 15 - 10 =
    // 5 for y.
    const SizeNode deep = root.removing({"/r/a/y/z", "/r/ab"});
    EXPECT_EQ(deep.bytes, 60u);
    EXPECT_EQ(deep.find("/r/a/y")->bytes, 5u);
    EXPECT_FALSE(deep.find("/r/ab"));
}

TEST(SizeNode, RemovingFloorsAtZero)
{
    const SizeNode odd = folder("/", "p", 20, {file("/p", "big", 30)});
    // The child is bigger than its parent, so 20 - 30 has to stop at 0 and not wrap round.
    EXPECT_EQ(odd.removing({"/p/big"}).bytes, 0u);
}

TEST(SizeNode, EditsShareUntouchedSubtrees)
{
    const SizeNode root = sample();
    const SizeNode trimmed = root.removing({"/r/ab"});
    // Comparing addresses, not contents: /r/a must be the very same node in both trees. A copy
    // would pass an equality test but make each edit of a large tree cost its full size.
    EXPECT_EQ(trimmed.children.pointer(0), root.children.pointer(0));
    const SizeNode replaced = root.replacing("/r/ab", file("/r", "ab", 31));
    EXPECT_EQ(replaced.children.pointer(0), root.children.pointer(0));
}

TEST(SizeNode, ReplacingResumsAndResorts)
{
    const SizeNode root = sample();
    // Replacing the root yields the new node as it is, even with another path.
    EXPECT_EQ(root.replacing("/r", file("/", "q", 1)), file("/", "q", 1));
    EXPECT_EQ(root.replacing("/r/none", file("/r", "none", 5)), root);

    const SizeNode grown = root.replacing("/r/ab", file("/r", "ab", 90));
    // 100 - 30 + 90 = 160, and ab with 90 now goes before a with 60.
    EXPECT_EQ(grown.bytes, 160u);
    EXPECT_EQ(grown.children[0].path, "/r/ab");
    EXPECT_EQ(grown.children[1].path, "/r/a");

    const SizeNode inner = root.replacing("/r/a/y/z", file("/r/a/y", "z", 50));
    // The 40 extra bytes reach every folder above: y goes from 15 to 55, a from 60 to 100, the
    // root from 100 to 140.
    EXPECT_EQ(inner.bytes, 140u);
    EXPECT_EQ(inner.find("/r/a")->bytes, 100u);
    EXPECT_EQ(inner.find("/r/a")->children[0].path, "/r/a/y");  // 55 now beats x (40)

    // Both children now have 60 bytes, and the name settles the order.
    const SizeNode tie = root.replacing("/r/ab", folder("/r", "ab", 60));
    EXPECT_EQ(tie.children[0].name, "a");
    EXPECT_EQ(tie.children[1].name, "ab");

    // A hand-edited tree with a child bigger than its parent neither wraps nor stops.
    const SizeNode odd = folder("/", "p", 20, {file("/p", "big", 30)});
    // What the parent holds beyond its child counts as 0, not as 20 - 30, so the new total is just
    // the 5.
    EXPECT_EQ(odd.replacing("/p/big", file("/p", "big", 5)).bytes, 5u);
}

TEST(SizeNode, SizeLabelAndEquality)
{
    SizeNode locked = folder("/r", "l", 5'000'000'000);
    locked.isLocked = true;
    // The lock wins over the size, even with 5 GB recorded.
    EXPECT_EQ(locked.sizeLabel(), "Locked");
    // Units are decimal: 1,500,000,000 bytes is 1.5 GB.
    EXPECT_EQ(file("/r", "f", 1'500'000'000).sizeLabel(), "1.5 GB");
    // Two trees built separately share no nodes, so equality has to go by content.
    EXPECT_EQ(sample(), sample());
    SizeNode changed = sample();
    changed.markers = std::vector<std::string>{"package.json"};
    EXPECT_NE(changed, sample());
    EXPECT_NE(sample().replacing("/r/a/y/z", file("/r/a/y", "z", 11)), sample());
}

// Every edit keeps which item each node measured, on the folders it changes
// too: a row of a pruned or re-measured tree is still the scan's item.
TEST(SizeNode, EditsKeepWhichItemEachNodeMeasured)
{
    const auto marked = [](SizeNode node, std::uint64_t inode) {
        // The birth value is derived from the inode, so nodes given different numbers differ in
        // both.
        node.identity = ItemIdentity{.device = 7, .inode = inode, .birth = {InodeBirth::Source::time, inode * 10}};
        return node;
    };
    const SizeNode root = marked(
        folder("/", "r", 100,
               {marked(folder("/r", "a", 60, {marked(file("/r/a", "x", 40), 3), marked(file("/r/a", "w", 20), 4)}), 2),
                marked(file("/r", "ab", 30), 5)}),
        1);
    for (const SizeNode& edited :
         {root.removing({"/r/a/x"}), root.replacing("/r/a/w", marked(file("/r/a", "w", 9), 9))}) {
        EXPECT_EQ(edited.identity, root.identity);
        EXPECT_EQ(edited.find("/r/a")->identity, root.find("/r/a")->identity);
        EXPECT_EQ(edited.find("/r/ab")->identity, root.find("/r/ab")->identity);
    }
    // Same path and same 20 bytes, but the replacement brings its own identity, which also makes
    // the whole tree unequal to the old one.
    EXPECT_EQ(root.replacing("/r/a/w", marked(file("/r/a", "w", 20), 9)).find("/r/a/w")->identity->inode, 9u);
    EXPECT_NE(root.replacing("/r/a/w", marked(file("/r/a", "w", 20), 9)), root) << "another item, however big";
}

TEST(StorageCategory, RawValuesAndTitles)
{
    EXPECT_EQ(fromRaw<StorageCategory>("yourFiles"), StorageCategory::yourFiles);
    // Raw names match by exact case, and an unknown one gives an empty result, not a default
    // category.
    EXPECT_EQ(fromRaw<StorageCategory>("YourFiles"), std::nullopt);
    EXPECT_EQ(title(StorageCategory::appData), "App data");
    EXPECT_EQ(allCases<StorageCategory>.size(), 5u);
}

}  // namespace
}  // namespace lumetry
