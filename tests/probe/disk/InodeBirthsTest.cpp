#include "probe/disk/InodeBirths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "probe/FileDescriptor.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

namespace fs = std::filesystem;

struct BirthRow {
    const char* what;
    std::function<void(const testing::TempTree&, const std::string&)> make;
};

// Each kind of item read twice is the same; deleted and made again until it
// has the old inode number, it is another.
TEST(InodeBirths, OneItemReadsTheSameAndOneMadeAgainUnderItsNumberDoesNot)
{
    const BirthRow rows[] = {
        {"a folder", [](const testing::TempTree& t, const std::string& name) { t.dir(name); }},
        {"a file", [](const testing::TempTree& t, const std::string& name) { t.file(name, 10); }},
        {"a link", [](const testing::TempTree& t, const std::string& name) { t.link(name, "/nowhere"); }},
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

        struct stat shown {};
        ASSERT_EQ(::lstat(item.c_str(), &shown), 0);
        bool sameNumber = false;
        for (int attempt = 0; attempt < 64 && !sameNumber; ++attempt) {
            fs::remove_all(item);
            row.make(t, "item");
            struct stat made {};
            ASSERT_EQ(::lstat(item.c_str(), &made), 0);
            sameNumber = made.st_ino == shown.st_ino;
        }
        if (!sameNumber) GTEST_SKIP() << row.what << ": the file system never gave the freed inode number again";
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
