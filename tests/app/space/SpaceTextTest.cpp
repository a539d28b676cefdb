/*
 * Pins the wording that SpaceText gives for sizes, shares, ages, kinds, places and leftovers in a
 * disk map. The tests build a SizeNode or a plain value by hand, pass it to static functions, and
 * compare the text exactly, so changing a phrase means changing it here too. Times are passed in
 * as a fixed `now`, which keeps the age tests independent of the real clock. Two tests also bring
 * in RemovalRules or FolderCatalog, so that descriptions and reasons for refusal are checked
 * together.
 */
#include "app/space/SpaceText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "core/storage/FolderCatalog.h"
#include "core/storage/RemovalRules.h"

namespace lumetry {
namespace {

// The "under 1%" wording is chosen before rounding: 995 of 100'000 is 0.995%, which would round to
// 1% but must still read "under 1%". From 1% up, halves go up, so 5 of 200, or 2.5%, gives "3%". A
// whole of zero gives empty text instead of a division, and a part larger than its whole isn't
// capped at 100%.
TEST(SpaceText, ShareRoundsHalvesAwayAndWordsTinyShares)
{
    struct Case {
        std::uint64_t part, whole;
        const char* text;
    };
    // The list type is spelled out because a range-for can't deduce one from nested braces.
    for (const Case& c : std::initializer_list<Case>{{0, 0, ""},
                                                     {0, 100, "under 1%"},
                                                     {995, 100'000, "under 1%"},
                                                     {1, 100, "1%"},
                                                     {996, 1'000, "100%"},
                                                     {5, 200, "3%"},
                                                     {300, 100, "300%"}}) {
        EXPECT_EQ(SpaceText::share(c.part, c.whole), c.text) << c.part << "/" << c.whole;
    }
}

// A size under a megabyte is "less than 1 MB" and only nothing "0 MB".
TEST(SpaceText, AmountsUnderAMegabyte)
{
    // Units are decimal, so 1'000'000 bytes is exactly 1 MB. One byte less must not round up to
    // it.
    struct Case {
        std::uint64_t bytes;
        const char* amount;
    };
    for (const Case& c : std::initializer_list<Case>{{0, "0 MB"},
                                                     {1, "less than 1 MB"},
                                                     {499'999, "less than 1 MB"},
                                                     {999'999, "less than 1 MB"},
                                                     {1'000'000, "1 MB"},
                                                     {2'400'000'000, "2.4 GB"}}) {
        EXPECT_EQ(SpaceText::amount(c.bytes), c.amount) << c.bytes;
    }
}

TEST(SpaceText, KindAndExplanationFollowLockProjectCatalogueAndCategory)
{
    // This node is also a directory with a system category and a project marker, so it shows that
    // the lock outranks both in the kind and in the explanation.
    SizeNode locked{.name = "Mail",
                    .path = "/Users/me/Library/Mail",
                    .isDirectory = true,
                    .isLocked = true,
                    .category = StorageCategory::system,
                    .markers = std::vector<std::string>{"package.json"}};
    EXPECT_EQ(SpaceText::kind(locked), "Private folder");
    EXPECT_EQ(SpaceText::explanation(locked, "/Users/me"),
              "Its permissions don't let this account read it. Run Lumetry as root, or from an account that can read "
              "it, to see inside");

    // No category is set here: the marker alone makes it a project, and Cargo.toml picks the word
    // "Rust".
    SizeNode project{.name = "site",
                     .path = "/Users/me/work/site",
                     .isDirectory = true,
                     .markers = std::vector<std::string>{"Cargo.toml"}};
    EXPECT_EQ(SpaceText::kind(project), "Project");
    EXPECT_EQ(SpaceText::explanation(project, "/Users/me"), "Rust project. Your own code lives here");

    // The two texts draw on different facts: the kind comes from the .dmg name, while the
    // explanation comes from the yourFiles category.
    SizeNode dmg{
        .name = "installer.dmg", .path = "/Users/me/Downloads/installer.dmg", .category = StorageCategory::yourFiles};
    EXPECT_EQ(SpaceText::kind(dmg), "Disk image");
    EXPECT_EQ(SpaceText::explanation(dmg, "/Users/me"), "One of your own files");
    SizeNode folder{.name = "x", .path = "/Users/me/x", .isDirectory = true, .category = StorageCategory::other};
    EXPECT_EQ(SpaceText::kind(folder), "Other");
    EXPECT_EQ(SpaceText::explanation(folder, "/Users/me"),
              "A folder that isn't part of an app or one of your main folders");
}

// What the details say an item is agrees with why Lumetry won't delete it:
// the home folder is not "a folder that isn't one of your main folders",
// ~/.local, refused as a main folder, says it is one, and a program in
// ~/.local/bin is not an app's data.
TEST(SpaceText, EachItemsDescriptionAgreesWithItsRefusal)
{
    const std::string home = "/home/me";
    struct Case {
        std::string path;
        bool isDirectory;
        std::string explanation;
        std::optional<std::string_view> refusal;
    };
    for (const Case& c : std::vector<Case>{
             {home, true, "Your home folder, with your own files and what your apps keep for you",
              RemovalRules::homeReason},
             {home + "/.local", true,
              "One of your main folders: data and programs that your apps and Linux keep for you",
              RemovalRules::mainFolderReason},
             {home + "/.local/bin", true, "Programs installed just for you", std::nullopt},
             {home + "/.local/bin/tool", false, "A file that isn't part of an app", std::nullopt},
         }) {
        SCOPED_TRACE(c.path);
        // The category is taken from the catalogue rather than written by hand, so a change in how
        // it sorts these paths shows up here as a changed explanation. The name is whatever
        // follows the last slash.
        const SizeNode node{.name = c.path.substr(c.path.rfind('/') + 1),
                            .path = c.path,
                            .isDirectory = c.isDirectory,
                            .category = FolderCatalog::category(c.path, home, PathProfile::linuxHome)};
        EXPECT_EQ(SpaceText::explanation(node, home), c.explanation);
        const auto refusal = RemovalRules::verdict(c.path, home, false, std::nullopt, {}, PathProfile::linuxHome);
        // An empty verdict means deletion isn't refused, which the table writes as nullopt.
        // Otherwise the reasons are compared by their characters.
        EXPECT_EQ(refusal ? std::optional<std::string_view>(refusal->reason) : std::nullopt, c.refusal);
    }
}

// "Last used" reads the same until the moment lastUsedChangesAt gives, and
// otherwise from there; an item never used, or used at no moment a clock
// gives, never changes.
TEST(SpaceText, LastUsedChangesWhenItsWordsDo)
{
    // Each row's wait runs to the next whole unit of age. At 330 seconds, five and a half minutes,
    // the text changes at 360, so in 30. At 90'000 seconds, 25 hours, the unit is days and the
    // next step is 172'800, so in 82'800. A use 500 seconds in the future waits those 500 and then
    // the first 60.
    const Date now{1'000'000};
    struct Case {
        std::optional<double> ago;
        std::optional<double> changesIn;  // seconds after `now`
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {std::nan(""), std::nullopt},
        {-500, 560},
        {0, 60},
        {59, 1},
        {60, 60},
        {119, 1},
        {330, 30},
        {7'200, 3'600},
        {90'000, 82'800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ago ? std::to_string(*c.ago) : "never");
        SizeNode n{.name = "a", .path = "/Users/me/a"};
        if (c.ago) n.lastUsed = now - *c.ago;
        const std::optional<Date> at = SpaceText::lastUsedChangesAt(n, now);
        // This has to be an ASSERT: the lines below dereference both optionals, and after it they
        // are either both set or both empty.
        ASSERT_EQ(at.has_value(), c.changesIn.has_value());
        if (!at) continue;
        EXPECT_EQ(*at - now, *c.changesIn);
        // Checking a millisecond before the moment and then the moment itself proves that it is
        // neither late nor early.
        EXPECT_EQ(SpaceText::lastUsed(n, *at - 0.001), SpaceText::lastUsed(n, now)) << "just before";
        EXPECT_NE(SpaceText::lastUsed(n, *at), SpaceText::lastUsed(n, now));
    }
}

TEST(SpaceText, LastUsedSmallItemsAndLocation)
{
    const Date now{1'000'000};
    SizeNode n{.name = "a", .path = "/Users/me/photos/a"};
    EXPECT_EQ(SpaceText::lastUsed(n, now), "not known");
    n.lastUsed = now - 59;
    EXPECT_EQ(SpaceText::lastUsed(n, now), "just now");
    // A time ahead of `now` reads as just used rather than as a negative age.
    n.lastUsed = now + 500;
    EXPECT_EQ(SpaceText::lastUsed(n, now), "just now");
    n.lastUsed = now - 7'200;
    EXPECT_EQ(SpaceText::lastUsed(n, now), "2 hours ago");

    // A count of one takes the singular "item". The total follows the same wording as any other
    // amount, hence "less than 1 MB together".
    SizeNode f{.restBytes = 400'000, .restCount = 1};
    EXPECT_EQ(SpaceText::smallItems(f), "Plus 1 small item under 1 MB, less than 1 MB together");
    f.restBytes = 1'000'000;
    f.restCount = 12;
    EXPECT_EQ(SpaceText::smallItems(f), "Plus 12 small items under 1 MB, 1 MB together");

    const SizeNode photos{.path = "/Users/me/photos"};
    EXPECT_EQ(SpaceText::location(n, photos), "in this folder");
    EXPECT_EQ(SpaceText::location(SizeNode{.path = "/Users/me/photos/2024/may/x.jpg"}, photos), "in 2024/may");
    // The folder must match as a whole path component. "photos2" merely starts with "photos", so
    // the item counts as outside and its full parent path is shown.
    EXPECT_EQ(SpaceText::location(SizeNode{.path = "/Users/me/photos2/x.jpg"}, photos), "in /Users/me/photos2");
    EXPECT_EQ(SpaceText::location(SizeNode{.path = "/a/b/x"}, SizeNode{.path = "/"}), "in /a/b");
}

// A name that holds a line break or a direction mark is shown in a line of
// what was left as the folder list shows it, never splitting or turning it.
TEST(SpaceText, ANameInALineOfWhatWasLeftIsShownAsTheListShowsIt)
{
    // U+202E makes the text after it display right to left, so "gpj.exe" would look like
    // "exe.jpg". The reason below holds a line break too, so both parts of the line are tested.
    const std::string path = "/home/me/Downloads/a\nb\u202Egpj.exe";
    const std::string reason = RemovalRules::keptSafeInside("c\nd");
    for (const std::string& line :
         {SpaceText::notDeleted(path, reason), SpaceText::leftAlone({.path = path, .reason = reason}),
          SpaceText::leftAlone({.path = path, .reason = reason, .atMove = true})}) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find("\u202E"), std::string::npos) << line;
        // Finding the text at position 0 means the line opens with the bare file name, not its
        // path, and that each unwanted character became one "?".
        EXPECT_EQ(line.find("a?b?gpj.exe "), 0u) << line;
    }
}

TEST(SpaceText, AppIds)
{
    // Empty parts between dots don't count: "a..b.c" still has three real parts and passes, while
    // "..x.." has four dots but one part and fails. Two parts, as in an ordinary file name, aren't
    // enough.
    EXPECT_TRUE(SpaceText::looksLikeAppID("com.tinyspeck.slackmacgap"));
    EXPECT_TRUE(SpaceText::looksLikeAppID("a..b.c"));
    EXPECT_FALSE(SpaceText::looksLikeAppID("archive.tar"));
    EXPECT_FALSE(SpaceText::looksLikeAppID("..x.."));
}

// The disk map names what an unfinished delete left by the item it was.
TEST(SpaceText, ALeftoverIsNamedAsTheItemItWas)
{
    // The item's own name follows the prefix, a run of hex digits and a hyphen. It contains a
    // hyphen itself, so the name must be kept whole and not cut at the last one.
    const SizeNode left{.name = ".lumetry-deleting-2707621a00c0ffee-go-build",
                        .path = "/home/me/.cache/.lumetry-deleting-2707621a00c0ffee-go-build",
                        .isDirectory = true};
    EXPECT_EQ(SpaceText::displayName(left).toStdString(), "go-build (left from an unfinished clean)");
    // The prefix alone isn't enough: without the hex digits this could be a user's own file, so
    // its name is left as it is.
    const SizeNode plain{.name = ".lumetry-deleting-notes", .path = "/home/me/.lumetry-deleting-notes"};
    EXPECT_EQ(SpaceText::displayName(plain).toStdString(), ".lumetry-deleting-notes");
}

}  // namespace
}  // namespace lumetry
