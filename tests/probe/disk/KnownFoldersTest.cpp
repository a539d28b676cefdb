#include "probe/disk/KnownFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;

// var/home/u is bound at bhome/u: one folder by two names, no link between
// them. Whichever name is learnt first is the one every other name of that
// folder, and what lies below it, is brought back to.
TEST(KnownFolders, EveryNameOfOneFolderIsSpelledAsTheNameItWasLearntBy)
{
    TempTree t;
    t.dir("var/home/u/.cache/box/conf");
    t.dir("var/home/u/Documents");
    t.dir("bhome/u");
    t.dir("other/u/.cache/box/conf");
    const std::string real = t.path("var/home/u");
    const std::string bound = t.path("bhome/u");
    const int ran = testing::withBindMounts({{real, bound}}, [&] {
        struct Case {
            std::string path;
            std::optional<std::string> known;
        };
        int faults = 0;
        const auto check = [&](const KnownFolders& folders, const std::vector<Case>& cases) {
            for (const Case& c : cases) {
                if (folders.known(c.path) != c.known) {
                    ADD_FAILURE() << c.path << " is known as " << folders.known(c.path).value_or("nothing");
                    ++faults;
                }
            }
        };
        KnownFolders byBound;
        if (byBound.learn(bound) != bound) ++faults;
        // A place learnt by the other name keeps the first one's spelling.
        if (byBound.learn(real + "/.cache/box/conf") != bound + "/.cache/box/conf") ++faults;
        check(byBound, {
                           {real + "/.cache/box/conf", bound + "/.cache/box/conf"},
                           {real + "/.cache/box", bound + "/.cache/box"},
                           {real + "/Documents", bound + "/Documents"},
                           {real, bound},
                           {bound + "/.cache/box/conf", bound + "/.cache/box/conf"},
                           // What isn't there yet keeps its name below what is.
                           {real + "/.cache/new/x", bound + "/.cache/new/x"},
                           // Another folder of the same names is another folder.
                           {t.path("other/u/.cache/box/conf"), t.path("other/u/.cache/box/conf")},
                           {t.path("var/home"), t.path("var/home")},
                           {"relative/path", std::nullopt},
                       });
        KnownFolders byReal;
        byReal.learn(real);
        check(byReal, {{bound + "/.cache/box/conf", real + "/.cache/box/conf"}, {bound, real}});
        // Nothing learnt: every path is as it is.
        check(KnownFolders{}, {{bound + "/Documents", bound + "/Documents"}});
        return faults == 0 ? 0 : 1;
    });
    if (ran == -1) GTEST_SKIP() << "bind mounts are not allowed here";
    EXPECT_EQ(ran, 0);
}

TEST(KnownFolders, AFolderThatCanNotBePassedIsKnownAsNothing)
{
    TempTree t;
    t.dir("home/u/locked/inside");
    testing::giveToNobody(t.path("home"));
    ::chmod(t.path("home/u/locked").c_str(), 0);
    const int answer = testing::asNobody([&] {
        KnownFolders folders;
        folders.learn(t.path("home/u"));
        return folders.known(t.path("home/u/locked/inside/x")) ? 1 : 0;
    });
    ::chmod(t.path("home/u/locked").c_str(), 0755);
    ASSERT_NE(answer, -1) << "could not run as an unprivileged user";
    EXPECT_EQ(answer, 0);
}

// Two fresh file systems number their folders alike: each root is inode 1
// and the first folders made get the same small numbers. A folder known on
// one says nothing of the folder with its number on the other.
TEST(KnownFolders, AFolderWithTheInodeNumberOfAKnownOneOnAnotherDeviceIsNotIt)
{
    TempTree t;
    const std::string one = t.dir("one");
    const std::string two = t.dir("two");
    const int ran = testing::withMounts({one, two}, [&] {
        for (const std::string& top : {one, two}) std::filesystem::create_directories(top + "/keys/inner");
        struct stat a {
        }, b{};
        for (const char* rel : {"", "/keys", "/keys/inner"}) {
            if (::lstat((one + rel).c_str(), &a) != 0 || ::lstat((two + rel).c_str(), &b) != 0) return 3;
            // Not numbered alike here: nothing to show.
            if (a.st_ino != b.st_ino || a.st_dev == b.st_dev) return 4;
        }
        KnownFolders folders;
        folders.learn(one + "/keys/inner");
        int faults = 0;
        for (const char* rel : {"", "/keys", "/keys/inner", "/keys/inner/x"}) {
            if (folders.known(two + rel) != two + rel) {
                ADD_FAILURE() << two + rel << " is known as " << folders.known(two + rel).value_or("nothing");
                ++faults;
            }
        }
        return faults == 0 ? 0 : 1;
    });
    if (ran == -1) GTEST_SKIP() << "mounting is not allowed here";
    if (ran == 4) GTEST_SKIP() << "the two file systems numbered their folders differently";
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace lumetry
