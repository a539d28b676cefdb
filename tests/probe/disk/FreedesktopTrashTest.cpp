#include "probe/disk/FreedesktopTrash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;

std::string read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string moveOrFail(const FreedesktopTrash& trash, const std::string& path)
{
    int error = 0;
    auto item = OpenedItem::open(path, error);
    if (!item) return "open failed";
    auto result = trash.move(*item, path);
    if (auto* failure = std::get_if<FreedesktopTrash::Failure>(&result)) return "failed: " + failure->message;
    return std::get<std::string>(result);
}

TEST(FreedesktopTrash, MovesIntoFilesWithMatchingInfo)
{
    TempTree t;
    const auto data = t.dir("data");
    t.file("home/Downloads/old folder/file.bin", 4096);
    const FreedesktopTrash trash(data, ::getuid());
    const auto moved = moveOrFail(trash, t.path("home/Downloads/old folder"));
    EXPECT_EQ(moved, data + "/Trash/files/old folder");
    EXPECT_TRUE(testing::exists(moved + "/file.bin"));
    EXPECT_FALSE(testing::exists(t.path("home/Downloads/old folder")));
    const auto info = read(data + "/Trash/info/old folder.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + FreedesktopTrash::encodePath(t.path("home/Downloads/old folder")) +
                             "\nDeletionDate=",
                         0),
              0u)
        << info;
    EXPECT_NE(info.find("%20folder"), std::string::npos);
    EXPECT_TRUE(FreedesktopTrash::isTrashedItem(moved));

    // A second item of the same name takes the next free name; nothing is replaced.
    t.file("home/Downloads/old folder/other.bin", 10);
    const auto second = moveOrFail(trash, t.path("home/Downloads/old folder"));
    EXPECT_EQ(second, data + "/Trash/files/old folder.2");
    EXPECT_TRUE(testing::exists(data + "/Trash/info/old folder.2.trashinfo"));
    EXPECT_TRUE(testing::exists(moved + "/file.bin"));

    EXPECT_TRUE(FreedesktopTrash::erase(moved));
    EXPECT_FALSE(testing::exists(moved));
    EXPECT_FALSE(testing::exists(data + "/Trash/info/old folder.trashinfo"));
}

TEST(FreedesktopTrash, EncodesPathsAsUrls)
{
    EXPECT_EQ(FreedesktopTrash::encodePath("/home/me/a b/ä%"), "/home/me/a%20b/%C3%A4%25");
}

TEST(FreedesktopTrash, EraseTouchesOnlyRecognisedTrashItems)
{
    TempTree t;
    t.file("home/files/x", 10);
    t.file("Trash/files/y", 10);  // no .trashinfo beside it
    EXPECT_FALSE(FreedesktopTrash::isTrashedItem(t.path("home/files/x")));
    EXPECT_FALSE(FreedesktopTrash::erase(t.path("Trash/files/y")));
    EXPECT_TRUE(testing::exists(t.path("Trash/files/y")));
    EXPECT_FALSE(FreedesktopTrash::erase(""));
    EXPECT_FALSE(FreedesktopTrash::erase("relative/Trash/files/y"));
}

TEST(FreedesktopTrash, ItemOnAnotherMountGoesToThatMountsTrash)
{
    struct stat shm, tmp;
    TempTree t;
    if (::stat("/dev/shm", &shm) != 0 || ::stat(t.root().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev ||
        ::access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "no writable second file system";
    }
    char pattern[] = "/dev/shm/lumetry-trash-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = std::string(pattern) + "/item";
    ::mkdir(folder.c_str(), 0755);
    const FreedesktopTrash trash(t.dir("data"), ::getuid());
    const std::string expectedFolder = "/dev/shm/.Trash-" + std::to_string(::getuid());
    const bool hadTrash = testing::exists(expectedFolder);
    const auto moved = moveOrFail(trash, folder);
    EXPECT_EQ(moved.rfind(expectedFolder + "/files/item", 0), 0u) << moved;
    EXPECT_TRUE(FreedesktopTrash::isTrashedItem(moved));
    // Recorded relative to the mount's top, so it restores wherever the disk is mounted.
    const std::string name = moved.substr(moved.rfind('/') + 1);
    EXPECT_EQ(read(expectedFolder + "/info/" + name + ".trashinfo")
                  .rfind("[Trash Info]\nPath=" + folder.substr(std::string("/dev/shm/").size()) + "\nDeletionDate=", 0),
              0u);
    EXPECT_TRUE(FreedesktopTrash::erase(moved));
    ::rmdir(pattern);
    // The mount's trash folder goes with its last item.
    if (!hadTrash) {
        EXPECT_FALSE(testing::exists(expectedFolder));
    }
}

TEST(FreedesktopTrash, ErasesThroughALinkedDataHome)
{
    TempTree t;
    t.dir("real-data");
    t.link("data", t.path("real-data"));
    t.file("home/old/file.bin", 10);
    const FreedesktopTrash trash(t.path("data"), ::getuid());
    const auto moved = moveOrFail(trash, t.path("home/old"));
    EXPECT_EQ(moved, t.path("data/Trash/files/old"));
    EXPECT_TRUE(FreedesktopTrash::erase(moved));
    EXPECT_FALSE(testing::exists(t.path("real-data/Trash/files/old")));
    EXPECT_FALSE(testing::exists(t.path("real-data/Trash/info/old.trashinfo")));
    EXPECT_TRUE(testing::exists(t.path("real-data/Trash/files")));  // the home trash stays
}

TEST(OpenedItem, RefusesALinkedParent)
{
    TempTree t;
    t.file("real/inside.bin", 10);
    t.link("alias", t.path("real"));
    int error = 0;
    EXPECT_FALSE(OpenedItem::open(t.path("alias/inside.bin"), error));
    EXPECT_TRUE(error == ELOOP || error == ENOTDIR) << error;
    EXPECT_TRUE(OpenedItem::open(t.path("real/inside.bin"), error));
    EXPECT_FALSE(OpenedItem::open("relative/path", error));
    EXPECT_FALSE(OpenedItem::open(t.path("real/../real/inside.bin"), error));
}

}  // namespace
}  // namespace lumetry
