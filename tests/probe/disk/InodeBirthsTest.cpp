#include "probe/disk/InodeBirths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "probe/FileDescriptor.h"
#include "tests/probe/disk/MadeAgain.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

namespace fs = std::filesystem;

enum class MadeAgain { folder, file };

struct BirthRow {
    const char* what;
    std::function<void(const testing::TempTree&, const std::string&)> make;
    std::optional<MadeAgain> madeAgain;  // as what it is made again
};

// Each kind of item read twice is the same; deleted and made again with the
// old inode number, it is another.
TEST(InodeBirths, OneItemReadsTheSameAndOneMadeAgainUnderItsNumberDoesNot)
{
    const BirthRow rows[] = {
        {"a folder", [](const testing::TempTree& t, const std::string& name) { t.dir(name); }, MadeAgain::folder},
        {"a file", [](const testing::TempTree& t, const std::string& name) { t.file(name, 10); }, MadeAgain::file},
        {"a link", [](const testing::TempTree& t, const std::string& name) { t.link(name, "/nowhere"); }, std::nullopt},
    };
    for (const BirthRow& row : rows) {
        SCOPED_TRACE(row.what);
        const testing::TempTree t;
        const std::string item = t.path("item");
        row.make(t, "item");
        const InodeBirth first = InodeBirths::at(AT_FDCWD, item.c_str());
        ASSERT_NE(first.source, InodeBirth::Source::none);
        EXPECT_EQ(InodeBirths::at(AT_FDCWD, item.c_str()), first);
        {
            // Read through a descriptor of the item itself, as the removal does.
            const FileDescriptor itself(::open(item.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            ASSERT_TRUE(itself.isOpen());
            EXPECT_EQ(InodeBirths::at(itself.get(), ""), first);
        }

        if (!row.madeAgain) continue;
        struct stat shown {};
        ASSERT_EQ(::lstat(item.c_str(), &shown), 0);
        fs::remove_all(item);
        if (!testing::madeAgainWithInode(item, shown.st_ino, *row.madeAgain == MadeAgain::folder))
            GTEST_SKIP() << row.what << ": the file system never gave the freed inode number again";
        EXPECT_NE(InodeBirths::at(AT_FDCWD, item.c_str()), first);
    }
}

TEST(InodeBirths, NothingThereHasNone)
{
    const testing::TempTree t;
    EXPECT_EQ(InodeBirths::at(AT_FDCWD, t.path("missing").c_str()), InodeBirth{});
}

}  // namespace
}  // namespace lumetry
