/*
 * Pins the exact wording StorageText gives for shares, kinds, explanations, ages, small items,
 * locations, paths and app ids. The nodes are built by hand, and the home folder and the present
 * moment are passed in as arguments, so the expected texts are fixed strings.
 */
#include "app/space/StorageText.h"

#include <gtest/gtest.h>

namespace lumetry {
namespace {

TEST(StorageText, ShareRoundsHalvesAwayAndWordsTinyShares)
{
    struct Case {
        std::uint64_t part, whole;
        const char* text;
    };
    // A whole of 0 gives an empty text instead of a division. 995 of 100'000 is 0.995%, which
    // would round to 1, yet it reads "under 1%", so that wording goes by the unrounded share. 5 of
    // 200 is 2.5% and goes up to 3%, where half to even would give 2%. Shares above the whole
    // aren't capped.
    for (const Case& c : std::initializer_list<Case>{{0, 0, ""},
                                                     {0, 100, "under 1%"},
                                                     {995, 100'000, "under 1%"},
                                                     {1, 100, "1%"},
                                                     {996, 1'000, "100%"},
                                                     {5, 200, "3%"},
                                                     {300, 100, "300%"}}) {
        EXPECT_EQ(StorageText::share(c.part, c.whole), c.text) << c.part << "/" << c.whole;
    }
}

TEST(StorageText, KindAndExplanationFollowLockProjectCatalogueAndCategory)
{
    // Has a project marker and the system category besides its lock, so the answers show that the
    // lock is considered before both.
    SizeNode locked{.name = "Mail",
                    .path = "/Users/me/Library/Mail",
                    .isDirectory = true,
                    .isLocked = true,
                    .category = StorageCategory::system,
                    .markers = std::vector<std::string>{"package.json"}};
    EXPECT_EQ(StorageText::kind(locked), "Private folder");
    EXPECT_EQ(StorageText::explanation(locked, "/Users/me"),
              "Linux keeps this folder private. Allow whole-disk scan to see inside");

    SizeNode project{.name = "site",
                     .path = "/Users/me/work/site",
                     .isDirectory = true,
                     .markers = std::vector<std::string>{"Cargo.toml"}};
    EXPECT_EQ(StorageText::kind(project), "Project");
    EXPECT_EQ(StorageText::explanation(project, "/Users/me"), "Rust project. Your own code lives here");

    // The two texts draw on different things here: the kind on the .dmg ending, the explanation on
    // the category.
    SizeNode dmg{
        .name = "installer.dmg", .path = "/Users/me/Downloads/installer.dmg", .category = StorageCategory::yourFiles};
    EXPECT_EQ(StorageText::kind(dmg), "Disk image");
    EXPECT_EQ(StorageText::explanation(dmg, "/Users/me"), "One of your own files");
    SizeNode folder{.name = "x", .path = "/Users/me/x", .isDirectory = true, .category = StorageCategory::other};
    EXPECT_EQ(StorageText::kind(folder), "Other");
    EXPECT_EQ(StorageText::explanation(folder, "/Users/me"),
              "A folder that isn't part of an app or one of your main folders");
}

TEST(StorageText, LastUsedSmallItemsAndLocation)
{
    const Date now{1'000'000};
    SizeNode n{.name = "a", .path = "/Users/me/photos/a"};
    EXPECT_EQ(StorageText::lastUsed(n, now), "not known");
    n.lastUsed = now - 59;
    EXPECT_EQ(StorageText::lastUsed(n, now), "just now");
    // A last use later than now, as after the clock is set back, must not turn into a negative
    // age.
    n.lastUsed = now + 500;
    EXPECT_EQ(StorageText::lastUsed(n, now), "just now");
    n.lastUsed = now - 7'200;
    EXPECT_EQ(StorageText::lastUsed(n, now), "2 hours ago");

    SizeNode f{.restBytes = 400'000, .restCount = 1};
    EXPECT_EQ(StorageText::smallItems(f), "Plus 1 small item under 1 MB, less than 1 MB together");
    // At exactly 1'000'000 bytes the "less than 1 MB" wording has already ended.
    f.restBytes = 1'000'000;
    f.restCount = 12;
    EXPECT_EQ(StorageText::smallItems(f), "Plus 12 small items under 1 MB, 1 MB together");

    const SizeNode photos{.path = "/Users/me/photos"};
    EXPECT_EQ(StorageText::location(n, photos), "in this folder");
    EXPECT_EQ(StorageText::location(SizeNode{.path = "/Users/me/photos/2024/may/x.jpg"}, photos), "in 2024/may");
    // photos2 begins with the same letters as photos but isn't inside it, so a match must end at a
    // folder boundary; otherwise the full parent path is given.
    EXPECT_EQ(StorageText::location(SizeNode{.path = "/Users/me/photos2/x.jpg"}, photos), "in /Users/me/photos2");
    // The root's path already ends in its slash, and the parent must still keep its leading one:
    // "/a/b", not "a/b".
    EXPECT_EQ(StorageText::location(SizeNode{.path = "/a/b/x"}, SizeNode{.path = "/"}), "in /a/b");
}

TEST(StorageText, PathsAndAppIds)
{
    EXPECT_EQ(StorageText::tildePath("/Users/me", "/Users/me"), "~");
    EXPECT_EQ(StorageText::tildePath("/Users/me/Downloads/x", "/Users/me"), "~/Downloads/x");
    EXPECT_EQ(StorageText::tildePath("/Users/mea/x", "/Users/me"), "/Users/mea/x");
    EXPECT_TRUE(StorageText::looksLikeAppID("com.tinyspeck.slackmacgap"));
    // These rows fit a rule of at least three non-empty parts: "a..b.c" has a, b and c,
    // "archive.tar" has two, and "..x.." has only x for all its dots.
    EXPECT_TRUE(StorageText::looksLikeAppID("a..b.c"));
    EXPECT_FALSE(StorageText::looksLikeAppID("archive.tar"));
    EXPECT_FALSE(StorageText::looksLikeAppID("..x.."));
}

}  // namespace
}  // namespace lumetry
