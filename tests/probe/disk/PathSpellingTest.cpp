#include "probe/disk/PathSpelling.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;

// real/home/u is the home; ln-home links to it, ln-above to the folder above
// it, and inside it a link leads to Documents and one leads nowhere.
class PathSpellingTest : public ::testing::Test {
protected:
    PathSpellingTest()
    {
        t.file("real/home/u/Documents/letter.txt", 10);
        t.dir("real/home/u/.cache/tool");
        t.link("ln-home", t.path("real/home/u"));
        t.link("ln-above", t.path("real/home"));
        t.link("real/home/u/docs", "Documents");
        t.link("real/home/u/gone", t.path("nowhere/at/all"));
        t.link("real/home/u/loop", t.path("real/home/u/loop"));
        t.link("into-cache", t.path("real/home/u/.cache"));
        t.dir("real/home/u/.cache/tool/sub");
        t.link("real/home/u/cfg", t.path("real/home/u/.cache/tool/sub"));
    }
    std::string real(const std::string& below) const { return t.path("real/home/u") + below; }
    TempTree t;
};

TEST_F(PathSpellingTest, FoldersAboveAreResolvedAndTheLastNameIsNotFollowed)
{
    struct Case {
        std::string path;
        std::optional<std::string> of;
        std::optional<std::string> followed;
    };
    const std::string home = real("");
    const std::vector<Case> cases = {
        {"/", "/", "/"},
        {home, home, home},
        {t.path("ln-home"), t.path("ln-home"), home},
        {t.path("ln-home/.cache/tool"), real("/.cache/tool"), real("/.cache/tool")},
        {t.path("ln-above/u/.cache/tool"), real("/.cache/tool"), real("/.cache/tool")},
        {t.path("ln-above//u/./.cache/tool/"), real("/.cache/tool"), real("/.cache/tool")},
        {t.path("ln-home/Documents/../.cache"), real("/.cache"), real("/.cache")},
        // ".." after a link leaves where the link leads, as the kernel does.
        {real("/docs/../.cache"), real("/.cache"), real("/.cache")},
        {real("/docs/.."), home, home},
        // A link into another folder: ".." after it is taken from where it leads, not from the text.
        {real("/cfg/../conf"), real("/.cache/tool/conf"), real("/.cache/tool/conf")},
        {real("/cfg/.."), real("/.cache/tool"), real("/.cache/tool")},
        {t.path("ln-home/cfg/../../tool/sub"), real("/.cache/tool/sub"), real("/.cache/tool/sub")},
        {real("/docs"), real("/docs"), real("/Documents")},
        {real("/docs/letter.txt"), real("/Documents/letter.txt"), real("/Documents/letter.txt")},
        // What isn't there yet: resolved as far as it is, the rest as written.
        {t.path("ln-home/.cache/new/x/../conf"), real("/.cache/new/conf"), real("/.cache/new/conf")},
        {real("/docs/new/deeper"), real("/Documents/new/deeper"), real("/Documents/new/deeper")},
        {real("/gone"), real("/gone"), t.path("nowhere/at/all")},
        {real("/gone/x"), t.path("nowhere/at/all/x"), t.path("nowhere/at/all/x")},
        // What can't be told, or was never a place on disk.
        {real("/loop"), real("/loop"), std::nullopt},
        {real("/loop/x"), std::nullopt, std::nullopt},
        // The last name is not looked at, even where nothing could be.
        {real("/Documents/letter.txt/x"), real("/Documents/letter.txt/x"), std::nullopt},
        {"relative/path", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {real("/a") + std::string(1, '\0') + "b", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathSpelling::of(c.path), c.of) << c.path;
        EXPECT_EQ(PathSpelling::followed(c.path), c.followed) << c.path;
    }
}

TEST_F(PathSpellingTest, AFolderThatCanNotBePassedSpellsNothing)
{
    t.dir("real/home/u/locked/inside");
    testing::giveToNobody(t.path("real"));
    ::chmod(real("/locked").c_str(), 0);
    const std::string path = real("/locked/inside/x");
    const int answer = testing::asNobody([&] {
        return (PathSpelling::of(path) ? 1 : 0) + (PathSpelling::followed(path) ? 2 : 0) +
               (PathSpelling::reachedWithoutLinks(path, real("")) ? 4 : 0) +
               // The folder itself can be named; only what lies in it can't.
               (PathSpelling::of(real("/locked/inside")) == real("/locked/inside") ? 0 : 8);
    });
    ::chmod(real("/locked").c_str(), 0755);
    ASSERT_NE(answer, -1) << "could not run as an unprivileged user";
    EXPECT_EQ(answer, 0);
}

// The links that lead to the home or above it are the home's own spelling;
// one inside the home, or one leading into it from elsewhere, is a shortcut.
TEST_F(PathSpellingTest, OnlyTheHomesOwnLinksLeadWithoutALink)
{
    struct Case {
        std::string path;
        bool withoutLinks;
    };
    const std::vector<Case> cases = {
        {real("/.cache/tool"), true},
        {t.path("ln-home/.cache/tool"), true},
        {t.path("ln-above/u/.cache/tool"), true},
        {t.path("ln-home/.cache/not-yet/x"), true},
        {real(""), true},
        {t.path("ln-home"), true},
        {real("/docs/letter.txt"), false},
        {t.path("ln-home/docs"), false},
        {t.path("into-cache/tool"), false},
        {real("/gone/x"), false},
        {real("/loop/x"), false},
        {"relative/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathSpelling::reachedWithoutLinks(c.path, real("")), c.withoutLinks) << c.path;
    EXPECT_FALSE(PathSpelling::reachedWithoutLinks(real("/.cache/tool"), "relative/home"));
}

}  // namespace
}  // namespace lumetry
