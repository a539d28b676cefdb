#include "probe/disk/OpenedItem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "probe/FileDescriptor.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::contents;
using testing::exists;
using testing::TempTree;

bool holdsEntry(int folderFd, const char* name)
{
    struct stat st;
    return ::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// What is read of a held folder is read of that folder, whatever its name
// holds by then.
TEST(OpenedItemHeld, OpensTheFolderItHoldsNotWhatItsNameHoldsNow)
{
    TempTree t;
    t.file("cache/tool/held.bin", 10);
    t.file("Documents/report/page.txt", 10);
    int error = 0;
    auto item = OpenedItem::open(t.path("cache/tool"), error);
    ASSERT_TRUE(item) << error;
    ASSERT_EQ(::renameat2(AT_FDCWD, t.path("cache/tool").c_str(), AT_FDCWD, t.path("Documents/report").c_str(),
                          RENAME_EXCHANGE),
              0);
    const FileDescriptor folder(item->openFolder());
    ASSERT_TRUE(folder);
    EXPECT_TRUE(holdsEntry(folder.get(), "held.bin"));
    EXPECT_FALSE(holdsEntry(folder.get(), "page.txt"));
    EXPECT_FALSE(item->unchanged());
}

// A link is held as the link: never what it points at.
TEST(OpenedItemHeld, AnOpenedLinkIsTheLink)
{
    TempTree t;
    t.file("Documents/report/page.txt", 10);
    t.dir("cache");
    t.link("cache/shortcut", t.path("Documents/report"));
    int error = 0;
    auto item = OpenedItem::open(t.path("cache/shortcut"), error);
    ASSERT_TRUE(item) << error;
    EXPECT_TRUE(S_ISLNK(item->status().st_mode));
    struct stat link;
    ASSERT_EQ(::lstat(t.path("cache/shortcut").c_str(), &link), 0);
    EXPECT_EQ(item->status().st_ino, link.st_ino);
    EXPECT_EQ(FileDescriptor(item->openFolder()).get(), -1);
    bool putBack = false;
    const FileDescriptor aside(::open(t.path("cache").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ(item->takeTo(aside.get(), "taken", putBack), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(t.path("cache/taken")));
    EXPECT_EQ(contents(t.path("Documents/report/page.txt")), std::string(10, 'x'));
}

// Taking the item from its name keeps only the item held: whatever else the
// name holds by then goes back where it was.
TEST(OpenedItemHeld, TakesOnlyTheItemItHolds)
{
    struct Row {
        const char* what;
        bool swapped;  // a document swapped in at the item's name
        bool gone;     // the name holds nothing
        int expected;
    };
    const Row rows[] = {
        {"the item at its name", false, false, 0},
        {"a document swapped in", true, false, ESTALE},
        {"nothing at its name", false, true, ESTALE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempTree t;
        t.file("cache/item", 10, 'c');
        t.file("Documents/report", 10, 'd');
        t.dir("trash");
        int error = 0;
        auto item = OpenedItem::open(t.path("cache/item"), error);
        ASSERT_TRUE(item) << error;
        if (row.swapped) {
            ASSERT_EQ(::renameat2(AT_FDCWD, t.path("cache/item").c_str(), AT_FDCWD, t.path("Documents/report").c_str(),
                                  RENAME_EXCHANGE),
                      0);
        }
        if (row.gone) {
            ASSERT_EQ(::rename(t.path("cache/item").c_str(), t.path("moved").c_str()), 0);
        }
        const FileDescriptor trash(::open(t.path("trash").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        bool putBack = false;
        EXPECT_EQ(item->takeTo(trash.get(), "item", putBack), row.expected);
        EXPECT_TRUE(putBack);
        if (row.expected == 0) {
            EXPECT_EQ(contents(t.path("trash/item")), std::string(10, 'c'));
            EXPECT_TRUE(item->isAt(trash.get(), "item"));
        } else {
            EXPECT_FALSE(exists(t.path("trash/item")));
        }
        if (row.swapped) {
            EXPECT_EQ(contents(t.path("cache/item")), std::string(10, 'd'));
        }
    }
}

// The way back takes only the item held, and never over anything: a file or
// folder made at its name meanwhile stays, and whatever else was renamed
// onto the name it is under goes back there.
TEST(OpenedItemHeld, BringsBackOnlyTheItemItHoldsAndNeverOverAnything)
{
    struct Row {
        const char* what;
        bool folder;     // the item is a folder, else a file
        bool madeAgain;  // its name holds a new, empty one of its kind
        bool exchanged;  // a document was exchanged onto the name it is under
        int expected;
    };
    const Row rows[] = {
        {"a file, its name free", false, false, false, 0},
        {"a folder, its name free", true, false, false, 0},
        {"a file, its name made again", false, true, false, EEXIST},
        {"a folder, its name made again", true, true, false, EEXIST},
        {"a document exchanged onto where it is", true, false, true, ESTALE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempTree t;
        row.folder ? t.file("cache/item/held.bin", 10, 'c') : t.file("cache/item", 10, 'c');
        t.file("Documents/report/page.txt", 10, 'd');
        int error = 0;
        auto item = OpenedItem::open(t.path("cache/item"), error);
        ASSERT_TRUE(item) << error;
        bool putBack = false;
        ASSERT_EQ(item->takeTo(item->parentFd(), "aside", putBack), 0);
        struct stat made {};
        if (row.madeAgain) {
            row.folder ? t.dir("cache/item") : t.file("cache/item", 0);
            ASSERT_EQ(::lstat(t.path("cache/item").c_str(), &made), 0);
        }
        if (row.exchanged) {
            ASSERT_EQ(::renameat2(AT_FDCWD, t.path("cache/aside").c_str(), AT_FDCWD, t.path("Documents/report").c_str(),
                                  RENAME_EXCHANGE),
                      0);
        }
        putBack = false;
        EXPECT_EQ(item->bringBack(item->parentFd(), "aside", putBack), row.expected);
        EXPECT_TRUE(putBack);
        if (row.expected == 0) {
            EXPECT_TRUE(item->unchanged());
            EXPECT_FALSE(exists(t.path("cache/aside")));
        }
        if (row.madeAgain) {
            struct stat now {};
            ASSERT_EQ(::lstat(t.path("cache/item").c_str(), &now), 0);
            EXPECT_EQ(now.st_ino, made.st_ino) << "what was made at its name was replaced";
            EXPECT_TRUE(item->isAt(item->parentFd(), "aside"));
        }
        if (row.exchanged) {
            EXPECT_EQ(contents(t.path("cache/aside/page.txt")), std::string(10, 'd'));
            EXPECT_FALSE(exists(t.path("cache/item")));
        }
    }
}

}  // namespace
}  // namespace lumetry
