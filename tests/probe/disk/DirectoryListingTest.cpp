/*
 * Checks the listing of one folder and the allocated size of a whole tree against real files,
 * which each test builds in its own TempTree. Expected sizes are read back with testing::allocated
 * instead of taken from the lengths passed to t.file, because a file occupies whole blocks. Cases
 * that need an unprivileged user or a mount run in a callback whose int is the only answer passed
 * back, with -1 kept for a callback that could not be run. Their verdicts are therefore packed
 * into small numbers and asserted outside.
 */
#include "probe/disk/DirectoryListing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "probe/disk/FolderSize.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;
using Kind = DirectoryListing::Result::Kind;

// The pointer leads into r.entries, so the result must outlive it; an absent name gives nullptr.
const DirectoryEntry* find(const DirectoryListing::Result& r, const std::string& name)
{
    auto it = std::find_if(r.entries.begin(), r.entries.end(), [&](auto& e) { return e.name == name; });
    return it == r.entries.end() ? nullptr : &*it;
}

TEST(DirectoryListing, ReportsKindsSizesAndLinksWithoutFollowing)
{
    TempTree t;
    t.file("a/data.bin", 4096);
    t.dir("a/sub");
    t.link("a/to-sub", t.path("a/sub"));
    const auto r = DirectoryListing::list(t.path("a"));
    ASSERT_EQ(r.kind, Kind::entries);
    ASSERT_EQ(r.entries.size(), 3u);
    const auto* file = find(r, "data.bin");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->isDirectory);
    EXPECT_EQ(file->allocatedBytes, testing::allocated(t.path("a/data.bin")));
    EXPECT_EQ(file->linkCount, 1u);
    const auto* link = find(r, "to-sub");
    ASSERT_TRUE(link);
    // The target is a folder, yet the entry describes the link itself, so a walk that descends on
    // isDirectory does not enter it.
    EXPECT_TRUE(link->isSymlink);
    EXPECT_FALSE(link->isDirectory);
    EXPECT_TRUE(find(r, "sub")->isDirectory);
}

TEST(DirectoryListing, MissingFileAndEmptyFolder)
{
    TempTree t;
    t.file("f", 10);
    t.dir("empty");
    EXPECT_EQ(DirectoryListing::list(t.path("missing")).kind, Kind::unreadable);
    EXPECT_EQ(DirectoryListing::list(t.path("f")).kind, Kind::unreadable);
    // An empty folder is a successful listing without entries, so callers must look at kind to
    // tell it from a failure.
    const auto empty = DirectoryListing::list(t.path("empty"));
    EXPECT_EQ(empty.kind, Kind::entries);
    EXPECT_TRUE(empty.entries.empty());
}

TEST(DirectoryListing, FolderWithoutPermissionIsLocked)
{
    TempTree t;
    t.file("locked/inside", 10);
    ::chmod(t.path("locked").c_str(), 0);
    // Root ignores permission bits, so the listing has to run as another user to be refused.
    const int kind = testing::asNobody([&] { return static_cast<int>(DirectoryListing::list(t.path("locked")).kind); });
    ASSERT_NE(kind, -1) << "could not run as an unprivileged user";
    EXPECT_EQ(kind, static_cast<int>(Kind::locked));
}

TEST(DirectoryListing, AccessTimeZeroFallsBackToModified)
{
    TempTree t;
    const auto f = t.file("old", 10);
    // The first element is the access time, the second the modification time: 1'600'000'000 s plus
    // 500'000'000 ns gives the .5 expected below.
    struct timespec times[2] = {{0, 0}, {1'600'000'000, 500'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    const auto r = DirectoryListing::list(t.root());
    const auto* e = find(r, "old");
    ASSERT_TRUE(e);
    EXPECT_DOUBLE_EQ(e->modified.secondsSince1970, 1'600'000'000.5);
    EXPECT_EQ(e->accessed, e->modified);
}

TEST(DirectoryListing, KeepsNamesThatAreNotUtf8AsBytes)
{
    TempTree t;
    // In UTF-8 the byte e9 must be followed by two more bytes, so a name ending there is invalid.
    const std::string odd = "caf\xe9";
    t.file(odd, 10);
    const auto r = DirectoryListing::list(t.root());
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].name, odd);
}

TEST(FolderSize, FilesFoldersLinksAndMissing)
{
    TempTree t;
    const auto f = t.file("top/big.bin", 100'000);
    t.file("top/sub/small.bin", 5000);
    t.link("top/link", t.path("top/sub"));
    EXPECT_EQ(FolderSize::allocatedBytes(f), testing::allocated(f));
    EXPECT_EQ(FolderSize::allocatedBytes(t.path("missing")), std::nullopt);
    // Folders count their own blocks besides their files, and the link adds only its own size, so
    // sub is not counted twice.
    const std::uint64_t expected =
        testing::allocated(t.path("top")) + testing::allocated(f) + testing::allocated(t.path("top/sub")) +
        testing::allocated(t.path("top/sub/small.bin")) + testing::allocated(t.path("top/link"));
    EXPECT_EQ(FolderSize::allocatedBytes(t.path("top")), expected);
    EXPECT_EQ(FolderSize::allocatedBytes(t.path("top/link")), testing::allocated(t.path("top/link")));
}

TEST(FolderSize, NeverFollowsALinkSwappedInForAFolder)
{
    // A folder inside keeps trading places with a link to a large folder
    // elsewhere: a measurement may see either, but never counts through the link.
    TempTree t;
    t.file("elsewhere/big.bin", 4'000'000);
    t.file("top/sub/small.bin", 10);
    t.link("top/swap", t.path("elsewhere"));
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        // The exchange is atomic, so both names exist at every moment.
        const std::string a = t.path("top/sub"), b = t.path("top/swap");
        while (!done) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    });
    // Keeping the maximum lets a single followed link fail the test: it would add about 4'000'000
    // bytes, far over the limit.
    std::uint64_t largest = 0;
    for (int i = 0; i < 2'000; ++i) largest = std::max(largest, FolderSize::allocatedBytes(t.path("top")).value_or(0));
    // The swapper loops until this is set, so joining first would hang.
    done = true;
    swapper.join();
    EXPECT_LT(largest, 1'000'000u);
}

TEST(FolderSize, AnotherFileSystemInsideCountsNothingNotEvenItsTop)
{
    TempTree t;
    t.file("top/a.bin", 10'000);
    t.dir("top/mounted");
    const std::uint64_t expected = testing::allocated(t.path("top")) + testing::allocated(t.path("top/a.bin"));
    const int answer = testing::withMounts({t.path("top/mounted")}, [&] {
        // Written once the mount is in place, so these bytes belong to the other file system.
        t.file("top/mounted/big.bin", 2'000'000);
        return FolderSize::allocatedBytes(t.path("top")) == expected ? 0 : 1;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
    EXPECT_EQ(answer, 0);
}

TEST(FolderSize, HardLinkedFileCountsOnce)
{
    TempTree t;
    const auto f = t.file("top/a.bin", 1'000'000);
    ASSERT_EQ(::link(f.c_str(), t.path("top/b.bin").c_str()), 0);
    const auto total = FolderSize::allocatedBytes(t.path("top"));
    // Both names share one inode, so the total holds its blocks once.
    EXPECT_EQ(total, testing::allocated(t.path("top")) + testing::allocated(f));
}

TEST(FolderSize, LockedTopIsNothingLockedInnerCountsItsOwnSize)
{
    TempTree t;
    t.file("top/locked/inside.bin", 50'000);
    t.file("top/x.bin", 4096);
    ::chmod(t.path("top/locked").c_str(), 0);
    const std::uint64_t expected = testing::allocated(t.path("top")) + testing::allocated(t.path("top/x.bin")) +
                                   testing::allocated(t.path("top/locked"));
    // Exit codes carry only a byte: report whether the answer matched.
    const int result = testing::asNobody([&] {
        const bool topLocked = !FolderSize::allocatedBytes(t.path("top/locked")).has_value();
        const bool innerOwnSize = FolderSize::allocatedBytes(t.path("top")) == expected;
        // Both checks passing gives 1 | 2 = 3; a result of 2 means the locked folder, measured
        // directly, still returned a size.
        return (topLocked ? 1 : 0) | (innerOwnSize ? 2 : 0);
    });
    ASSERT_NE(result, -1);
    EXPECT_EQ(result, 3);
}

}  // namespace
}  // namespace lumetry
