/*
 * Pins the sample data that other tests lean on: a made-up home tree, a model with paths selected
 * in advance, and a model opened on one project. Each test passes a fixed date, so expected ages
 * do not depend on the clock. Sizes, paths and order are exact, so changing the sample means
 * changing the figures here too.
 */
#include "app/space/SpaceMapFixture.h"

#include <gtest/gtest.h>

namespace lumetry {
namespace {

std::int64_t count(const SizeNode& n)
{
    // Starts at 1 for the node itself, so a leaf counts 1 and the 48 expected below includes the
    // home folder.
    std::int64_t total = 1;
    for (const SizeNode& child : n.children) total += count(child);
    return total;
}

TEST(SpaceMapFixture, TheSampleHomeAddsUp)
{
    const SizeNode tree = SpaceMapFixture::tree(Date{2e9});
    EXPECT_EQ(count(tree), 48);
    EXPECT_EQ(tree.path, "/Users/me");
    EXPECT_EQ(tree.name, "me");
    EXPECT_EQ(tree.bytes, 77'799'999'999u);
    // A folder's size is its listed children plus restBytes, so leaving out restBytes would break
    // the sum wherever it is not zero.
    std::uint64_t sum = tree.restBytes;
    for (const SizeNode& child : tree.children) sum += child.bytes;
    EXPECT_EQ(sum, tree.bytes);
    const SizeNode* library = tree.node("/Users/me/Library");
    ASSERT_TRUE(library);
    EXPECT_EQ(library->bytes, 42'100'000'000u);
    EXPECT_EQ(library->children[2].name, "Caches") << "Library keeps its listed order";
    const SizeNode* mail = tree.node("/Users/me/Library/Mail");
    ASSERT_TRUE(mail);
    EXPECT_TRUE(mail->isLocked);
    EXPECT_FALSE(mail->lastUsed);
    EXPECT_EQ(tree.node("/Users/me/.cache")->bytes, 6'299'999'999u);
    EXPECT_EQ(tree.node("/Users/me/Library/Application Support/Claude/vm_bundles/rootfs.img")->name, "rootfs.img");
    // 200 days of 86,400 seconds before 2,000,000,000 gives 1,982,720,000.
    EXPECT_EQ(*tree.node("/Users/me/Movies/trip.mov")->lastUsed, Date{2e9 - 200 * 86'400.0});
}

TEST(SpaceMapFixture, SelectingListsWhatTheTreeHoldsAndMayGo)
{
    // Of five paths three remain: the one absent from the tree and the locked Mail folder are
    // dropped. Chrome, named third, comes out first, so the list does not keep the order asked
    // for.
    auto model = SpaceMapFixture::model({"/Users/me/Downloads/installer.dmg", "/Users/me/Downloads/archive.zip",
                                         "/Users/me/Library/Caches/com.google.Chrome", "/Users/me/nowhere",
                                         "/Users/me/Library/Mail"},
                                        Date{2e9});
    const auto& items = model->removal().selection().items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].path, "/Users/me/Library/Caches/com.google.Chrome");
    EXPECT_EQ(items[1].path, "/Users/me/Downloads/installer.dmg");
    EXPECT_EQ(items[2].path, "/Users/me/Downloads/archive.zip");
    EXPECT_EQ(model->inspectedPath(), "/Users/me/Downloads");

    // The second mention of a path takes it out again, while a folder named after its child
    // replaces that child.
    auto twice = SpaceMapFixture::model({"/Users/me/Movies", "/Users/me/Movies"}, Date{2e9});
    EXPECT_TRUE(twice->removal().selection().isEmpty());
    auto folderAfterChild = SpaceMapFixture::model({"/Users/me/Movies/trip.mov", "/Users/me/Movies"}, Date{2e9});
    ASSERT_EQ(folderAfterChild->removal().selection().count(), 1u);
    EXPECT_EQ(folderAfterChild->removal().selection().items[0].path, "/Users/me/Movies");
}

TEST(SpaceMapFixture, TheProjectModelOpensOnTheProject)
{
    auto model = SpaceMapFixture::projectModel(Date{2e9});
    const std::string project = "/Users/me/work/fernwick";
    EXPECT_EQ(model->focusPath(), project);
    EXPECT_EQ(model->inspectedPath(), project);
    // Root, work and project have equal sizes, so nothing beside the project adds bytes.
    EXPECT_EQ(model->root()->bytes, 2'404'200'000u);
    EXPECT_EQ(model->root()->node("/Users/me/work")->bytes, 2'404'200'000u);
    EXPECT_EQ(model->root()->node(project)->bytes, 2'404'200'000u);
    EXPECT_EQ(model->root()->node(project + "/src")->bytes, 1'200'000u);
    EXPECT_FALSE(model->rebuild().isEmpty());
    EXPECT_FALSE(model->focusRebuild().items.empty());
}

}  // namespace
}  // namespace lumetry
