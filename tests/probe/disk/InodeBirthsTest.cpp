#include "probe/disk/InodeBirths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/storage/CleanAction.h"
#include "probe/FileDescriptor.h"
#include "probe/disk/ProtectedPlaces.h"
#include "probe/disk/SeenItems.h"
#include "probe/disk/Trasher.h"
#include "tests/probe/disk/LoopFileSystem.h"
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

// On a file system that keeps no birth time (ext4 with inodes too small for
// one) the inode's generation tells an item from one deleted and made again
// under its freed number: InodeBirths reads it, and the removal of the item
// shown, to the Trash or for good, refuses the one made again, which stays
// as it is.
TEST(InodeBirths, WithoutBirthTimesTheGenerationTellsAnItemMadeAgainUnderItsNumber)
{
    struct Row {
        const char* what;
        bool folder;
        CleanAction action;
    };
    const Row rows[] = {
        {"a folder moved to the Trash", true, CleanAction::trash},
        {"a file moved to the Trash", false, CleanAction::trash},
        {"a folder deleted for good", true, CleanAction::delete_},
        {"a file deleted for good", false, CleanAction::delete_},
    };
    enum Fault {
        noGeneration = 1,       // what was shown has no generation
        notGivenTheNumber = 2,  // the item made again got another number
        toldTheSame = 4,        // InodeBirths reads the two alike
        notRefused = 8,
        touched = 16,  // the item made again isn't as it was made
        trashMade = 32,
    };
    const testing::TempTree t;
    const std::string image = t.path("ext4.img");
    const std::string point = t.dir("ext4");
    std::string device;
    {
        const testing::LoopExt4 ext4(image);
        if (!ext4.why().empty()) GTEST_SKIP() << ext4.why();
        device = ext4.device();
        const std::string fresh = "made again\n";
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const Row& row = rows[i];
            SCOPED_TRACE(row.what);
            const int answer = ext4.mountIn(point, [&] {
                const std::string top = point + "/" + std::to_string(i);
                const std::string home = top + "/home";
                const std::string item = home + "/.cache/victim";
                fs::create_directories(row.folder ? item : home + "/.cache");
                std::ofstream(row.folder ? item + "/blob" : item) << std::string(20'000, 'x');
                const std::optional<SeenItem> seen = SeenItems::look(item, ProtectedPlaces::home(home));
                const InodeBirth shown = InodeBirths::at(AT_FDCWD, item.c_str());
                int faults = !seen || shown.source != InodeBirth::Source::generation ? noGeneration : 0;
                struct stat status {};
                if (::lstat(item.c_str(), &status) != 0) return faults | noGeneration;
                fs::remove_all(item);
                if (!testing::madeAgainWithInode(item, status.st_ino, row.folder)) return faults | notGivenTheNumber;
                std::ofstream(row.folder ? item + "/new" : item) << fresh;
                const InodeBirth again = InodeBirths::at(AT_FDCWD, item.c_str());
                if (again.source != InodeBirth::Source::generation || again == shown) faults |= toldTheSame;

                const Trasher trasher(home, {}, FreedesktopTrash(top + "/data", ::getuid()));
                const auto results = trasher.perform({TrashItem{item, 20'000, seen}}, row.action);
                if (results.at(0).outcome != TrashResult::Outcome::refused(std::string(Trasher::changedSinceShown)))
                    faults |= notRefused;
                if (testing::contents(row.folder ? item + "/new" : item) != fresh) faults |= touched;
                if (fs::exists(top + "/data/Trash") || fs::exists(point + "/.Trash-" + std::to_string(::getuid())))
                    faults |= trashMade;
                return faults;
            });
            if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
            EXPECT_EQ(answer, 0);
        }
    }
    // Let go whatever happened: no test leaves a loop device behind.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (testing::attachedTo(device, image) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(testing::attachedTo(device, image)) << device;
}

TEST(InodeBirths, NothingThereHasNone)
{
    const testing::TempTree t;
    EXPECT_EQ(InodeBirths::at(AT_FDCWD, t.path("missing").c_str()), InodeBirth{});
}

}  // namespace
}  // namespace lumetry
