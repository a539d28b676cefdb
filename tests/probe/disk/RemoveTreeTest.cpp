#include "probe/disk/RemoveTree.h"

#include <gtest/gtest.h>

#include "probe/disk/OpenedItem.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;
using testing::exists;

int removeWith(const std::string& path, const RemoveTree::FolderCheck& check = {})
{
    int error = 0;
    auto item = OpenedItem::open(path, error);
    if (!item) return error;
    return RemoveTree::removeAt(item->parentFd(), item->name(), item->status().st_dev, path, check);
}

TEST(RemoveTree, RemovesEverythingButNeverFollowsALink)
{
    TempTree t;
    t.file("keep/precious.txt", 10);
    t.file("doomed/a/b/c.bin", 5000);
    t.link("doomed/a/to-keep", t.path("keep"));
    t.link("doomed/to-file", t.path("keep/precious.txt"));
    std::vector<std::string> asked;
    EXPECT_EQ(removeWith(t.path("doomed"),
                         [&](const std::string& path, const std::string&) {
                             asked.push_back(path);
                             return true;
                         }),
              0);
    EXPECT_FALSE(exists(t.path("doomed")));
    EXPECT_TRUE(exists(t.path("keep/precious.txt")));
    EXPECT_EQ(asked, (std::vector<std::string>{t.path("doomed/a"), t.path("doomed/a/b")}));
}

TEST(RemoveTree, ARefusedFolderStopsTheRemovalAndStays)
{
    TempTree t;
    t.file("doomed/keep/state.db", 10);
    const int result = removeWith(t.path("doomed"), [](const std::string&, const std::string& name) {
        return name != "keep";
    });
    EXPECT_EQ(result, ECANCELED);
    EXPECT_TRUE(exists(t.path("doomed/keep/state.db")));
}

}  // namespace
}  // namespace lumetry
