#include "probe/disk/DiskScanner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "core/base/PathParts.h"
#include "core/storage/FolderCatalog.h"
#include "core/storage/SizeTreeJson.h"
#include "probe/disk/DirectoryListing.h"
#include "probe/disk/InodeBirths.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::allocated;
using testing::TempTree;

// What `du -s -B1` says about a tree (hard links once, no other devices).
const auto du = testing::duBytes;

class DiskScannerTest : public ::testing::TestWithParam<unsigned> {
protected:
    DiskScanner scanner() const { return DiskScanner("/nonexistent-home", GetParam()); }
};

TEST_P(DiskScannerTest, KeepsLargeItemsFoldsSmallOnesAndSortsBySizeThenName)
{
    TempTree t;
    t.file("root/big.bin", 3'000'000);
    t.file("root/B.bin", 1'200'000);
    t.file("root/a.bin", 1'200'000);
    t.file("root/small.bin", 10'000);
    t.file("root/smallfolder/x", 20'000);
    t.file("root/deep/inner/huge.bin", 2'000'000);
    t.file("root/package.json", 10);
    const auto tree = scanner().scan(t.path("root"), std::nullopt, {});
    EXPECT_EQ(tree.path, t.path("root"));
    EXPECT_EQ(tree.name, "root");
    EXPECT_EQ(tree.bytes, du(t.path("root")));
    ASSERT_EQ(tree.children.size(), 4u);
    EXPECT_EQ(tree.children[0].name, "big.bin");
    EXPECT_EQ(tree.children[1].name, "deep");
    EXPECT_EQ(tree.children[2].name, "B.bin");  // equal sizes: capitals first
    EXPECT_EQ(tree.children[3].name, "a.bin");
    EXPECT_EQ(tree.children[1].path, t.path("root/deep"));
    EXPECT_EQ(tree.children[1].children[0].children[0].path, t.path("root/deep/inner/huge.bin"));
    EXPECT_EQ(tree.restCount, 3);  // small.bin, smallfolder, package.json
    EXPECT_EQ(tree.restBytes, allocated(t.path("root/small.bin")) + du(t.path("root/smallfolder")) +
                                  allocated(t.path("root/package.json")));
    EXPECT_EQ(tree.markers, (std::vector<std::string>{"package.json"}));
    EXPECT_EQ(tree.children[1].markers, std::nullopt);
    EXPECT_FALSE(tree.children[0].isDirectory);
}

TEST_P(DiskScannerTest, KeepThresholdIsOneMillionBytes)
{
    TempTree t;
    t.dir("root");
    // Allocation is in 4 KiB blocks here: 999,424 bytes folds, 1,003,520 keeps.
    t.file("root/under.bin", 999'424);
    t.file("root/over.bin", 1'003'520);
    if (allocated(t.path("root/under.bin")) >= 1'000'000) GTEST_SKIP() << "unusual block size";
    const auto tree = scanner().scan(t.path("root"), std::nullopt, {});
    ASSERT_EQ(tree.children.size(), 1u);
    EXPECT_EQ(tree.children[0].name, "over.bin");
}

TEST_P(DiskScannerTest, HardLinksCountOnceAndRescanSeesLinksOutside)
{
    TempTree t;
    const auto f = t.file("root/a/one.bin", 2'000'000);
    ASSERT_EQ(::link(f.c_str(), t.path("root/b-two.bin").c_str()), 0);
    ASSERT_EQ(::link(f.c_str(), t.path("root/a/three.bin").c_str()), 0);
    const auto tree = scanner().scan(t.path("root"), std::nullopt, {});
    EXPECT_EQ(tree.bytes, du(t.path("root")));
    EXPECT_TRUE(scanner().rescan(t.path("root")).has_value());
    // Seen from inside "a" alone, one link lies outside.
    EXPECT_FALSE(scanner().rescan(t.path("root/a")).has_value());
    t.file("lonely/x.bin", 10);
    const auto lonely = scanner().rescan(t.path("lonely"));
    ASSERT_TRUE(lonely.has_value());
    EXPECT_EQ(lonely->path, t.path("lonely"));
}

TEST_P(DiskScannerTest, LinksAreNotFollowedAndStripPrefixShortensPaths)
{
    TempTree t;
    t.file("elsewhere/huge.bin", 5'000'000);
    t.file("root/data/big.bin", 2'000'000);
    t.link("root/shortcut", t.path("elsewhere"));
    const auto tree = scanner().scan(t.path("root"), t.path("root"), {});
    EXPECT_EQ(tree.path, "/");
    EXPECT_EQ(tree.name, "/");
    ASSERT_EQ(tree.children.size(), 1u);
    EXPECT_EQ(tree.children[0].path, "/data");
    EXPECT_EQ(tree.children[0].children[0].path, "/data/big.bin");
    EXPECT_LT(tree.bytes, 5'000'000u);
    EXPECT_EQ(tree.bytes, du(t.path("root")));
}

TEST_P(DiskScannerTest, NeverFollowsALinkSwappedInForAFolder)
{
    TempTree t;
    t.file("elsewhere/huge.bin", 5'000'000);
    t.file("root/sub/small.bin", 10);
    t.link("root/swap", t.path("elsewhere"));
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        const std::string a = t.path("root/sub"), b = t.path("root/swap");
        while (!done) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    });
    std::uint64_t largest = 0;
    for (int i = 0; i < 1'000; ++i) largest = std::max(largest, scanner().scan(t.path("root"), std::nullopt, {}).bytes);
    done = true;
    swapper.join();
    EXPECT_LT(largest, 1'000'000u);
}

TEST_P(DiskScannerTest, MissingRootThrowsAndFileRootIsLocked)
{
    TempTree t;
    t.file("plain", 10);
    EXPECT_THROW(scanner().scan(t.path("missing"), std::nullopt, {}), ScanRootMissing);
    const auto file = scanner().scan(t.path("plain"), std::nullopt, {});
    EXPECT_TRUE(file.isLocked);
    EXPECT_EQ(file.bytes, 0u);
    EXPECT_EQ(file.category, StorageCategory::system);
}

// Which item `path` is, as a removal reads it.
ItemIdentity identityOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {.device = static_cast<std::uint64_t>(st.st_dev),
            .inode = static_cast<std::uint64_t>(st.st_ino),
            .birth = InodeBirths::at(AT_FDCWD, path.c_str())};
}

void expectIdentities(const SizeNode& node, const std::string& prefix, int& nodes)
{
    ++nodes;
    EXPECT_EQ(node.identity, identityOf(prefix + node.path)) << node.path;
    for (const SizeNode& child : node.children) expectIdentities(child, prefix, nodes);
}

// Every node kept knows which item it measured, as a removal reads it, and
// a measure of what took an item's place since is another item.
TEST_P(DiskScannerTest, EveryKeptNodeKnowsWhichItemItMeasured)
{
    TempTree t;
    t.file("root/big.bin", 2'000'000);
    t.file("root/deep/inner/huge.bin", 2'000'000);
    t.file("root/small.bin", 10);
    const auto linked = t.file("root/a/linked.bin", 2'000'000);
    ASSERT_EQ(::link(linked.c_str(), t.path("root/a/also-linked.bin").c_str()), 0);
    const SizeNode tree = scanner().scan(t.path("root"), std::nullopt, {});
    int nodes = 0;
    expectIdentities(tree, "", nodes);
    EXPECT_EQ(nodes, 7);  // root, big.bin, deep, inner, huge.bin, a and the first name of the linked file
    ASSERT_TRUE(tree.identity);
    EXPECT_NE(tree.identity->birth.source, InodeBirth::Source::none);
    const SizeNode shortened = scanner().scan(t.path("root"), t.path("root"), {});
    nodes = 0;
    expectIdentities(shortened, t.path("root"), nodes);
    EXPECT_EQ(nodes, 7);

    for (const char* item : {"root/deep", "root/big.bin"}) {
        SCOPED_TRACE(item);
        const std::string path = t.path(item);
        std::filesystem::rename(path, path + "-was");
        item == std::string("root/deep") ? t.file("root/deep/new.bin", 1'500'000) : t.file("root/big.bin", 1'500'000);
        const std::optional<SizeNode> again = scanner().rescan(path);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->path, path);
        EXPECT_EQ(again->bytes, du(path));
        EXPECT_EQ(again->identity, identityOf(path));
        EXPECT_NE(again->identity, tree.node(path)->identity);
    }
    const std::optional<SizeNode> file = scanner().rescan(t.path("root/big.bin"));
    EXPECT_FALSE(file->isDirectory);
    EXPECT_EQ(file->name, "big.bin");
    EXPECT_EQ(file->category, FolderCatalog::category(file->path, "/nonexistent-home"));
    // A file with a name elsewhere is counted where the walk first meets it.
    EXPECT_FALSE(scanner().rescan(t.path("root/a/also-linked.bin")));
}

TEST_P(DiskScannerTest, NamesThatAreNotUtf8AreKeptWithTheirExactBytes)
{
    TempTree t;
    t.file("root/caf\xe9.bin", 2'500'000);
    t.file("root/d\xff\xfe/inner.bin", 2'000'000);
    t.file("root/ok.bin", 1'500'000);
    const auto tree = scanner().scan(t.path("root"), std::nullopt, {});
    ASSERT_EQ(tree.children.size(), 3u);
    EXPECT_EQ(tree.children[0].name, "caf\xe9.bin");
    EXPECT_EQ(tree.children[0].path, t.path("root/caf\xe9.bin"));
    EXPECT_EQ(tree.children[1].name, "d\xff\xfe");
    EXPECT_EQ(tree.children[1].children[0].path, t.path("root/d\xff\xfe/inner.bin"));
    EXPECT_EQ(tree.restCount, 0);
    EXPECT_EQ(tree.bytes, du(t.path("root")));
}

TEST_P(DiskScannerTest, AnUnreadableRootFolderFailsWithTheSystemsText)
{
    TempTree t;
    t.file("root/a.bin", 10);
    ::chmod(t.path("root").c_str(), 0);
    const unsigned threads = GetParam();
    const int answer = testing::asNobody([&] {
        try {
            DiskScanner("/nonexistent-home", threads).scan(t.path("root"), std::nullopt, {});
        } catch (const ScanRootUnreadable& error) {
            return std::string(error.what()) == "Permission denied" ? 0 : 2;
        } catch (...) {
            return 3;
        }
        return 1;  // an empty locked map instead of a failure
    });
    ASSERT_NE(answer, -1) << "could not run as an unprivileged user";
    EXPECT_EQ(answer, 0);
}

TEST_P(DiskScannerTest, AnotherFileSystemInsideAddsNothingButStillMarksAProject)
{
    TempTree t;
    t.file("root/a.bin", 1'500'000);
    t.dir("root/android");  // a project marker, and a mount point below
    const int answer = testing::withMounts({t.path("root/android")}, [&] {
        t.file("root/android/big.bin", 3'000'000);
        const auto tree = scanner().scan(t.path("root"), std::nullopt, {});
        int failures = 0;
        if (tree.bytes != testing::allocated(t.path("root")) + testing::allocated(t.path("root/a.bin"))) failures |= 1;
        if (tree.children.size() != 1 || tree.restCount != 0) failures |= 2;
        if (tree.markers != std::vector<std::string>{"android"}) failures |= 4;
        return failures;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
    EXPECT_EQ(answer, 0);
}

TEST_P(DiskScannerTest, FirstFolderReportsProgressAndCancellationStopsTheWalk)
{
    TempTree t;
    t.file("root/a/x", 10);
    std::vector<ScanProgress> reports;
    scanner().scan(t.path("root"), std::nullopt, [&](const ScanProgress& p) { reports.push_back(p); });
    ASSERT_EQ(reports.size(), 1u);  // a short walk reports once
    EXPECT_EQ(reports[0].currentPath, t.path("root"));
    EXPECT_EQ(reports[0].items, 0);

    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(scanner().scan(t.path("root"), std::nullopt, {}, stop.get_token()), ScanCancelled);
}

TEST_P(DiskScannerTest, AStopRequestedDuringTheWalkEndsItBeforeTheNextFolder)
{
    TempTree t;
    for (int i = 0; i < 20; ++i) t.file("root/d" + std::to_string(i) + "/e/x", 10);
    std::stop_source stop;
    int reports = 0;
    EXPECT_THROW(scanner().scan(
                     t.path("root"), std::nullopt,
                     [&](const ScanProgress&) {
                         ++reports;
                         stop.request_stop();
                     },
                     stop.get_token()),
                 ScanCancelled);
    EXPECT_EQ(reports, 1);
}

TEST_P(DiskScannerTest, LockedFolderKeptWithZeroBytesAsSystem)
{
    TempTree t;
    t.file("root/locked/secret.bin", 3'000'000);
    t.file("root/open.bin", 10);
    ::chmod(t.path("root/locked").c_str(), 0);
    const unsigned threads = GetParam();
    const int answer = testing::asNobody([&] {
        const auto tree = DiskScanner("/nonexistent-home", threads).scan(t.path("root"), std::nullopt, {});
        if (tree.children.size() != 1) return 1;
        const auto& locked = tree.children[0];
        if (!locked.isLocked || locked.bytes != 0 || locked.category != StorageCategory::system) return 2;
        // A folder that can't be opened counts nothing, not even its own size.
        if (tree.bytes != allocated(t.path("root")) + allocated(t.path("root/open.bin"))) {
            return 3;
        }
        return 0;
    });
    ASSERT_NE(answer, -1) << "could not run as an unprivileged user";
    EXPECT_EQ(answer, 0);
}

TEST_P(DiskScannerTest, CategoriesComeFromTheFolderCatalogue)
{
    TempTree t;
    t.file("home/.cache/big.bin", 2'000'000);
    t.file("home/Documents/doc.bin", 2'000'000);
    const auto tree = DiskScanner(t.path("home"), GetParam()).scan(t.path("home"), std::nullopt, {});
    ASSERT_EQ(tree.children.size(), 2u);
    EXPECT_EQ(tree.category, FolderCatalog::category(t.path("home"), t.path("home")));
    for (const auto& child : tree.children) {
        EXPECT_EQ(child.category, FolderCatalog::category(child.path, t.path("home"))) << child.path;
        EXPECT_EQ(child.children[0].category, FolderCatalog::category(child.children[0].path, t.path("home")));
    }
    EXPECT_NE(tree.children[0].category, tree.children[1].category);
}

// The real path of a folder, as the mount table names it.
std::string real(const std::string& path) { return std::filesystem::canonical(path).string(); }

// One mountinfo line mounting something at `point`, escaped as the kernel does.
std::string mountLine(const std::string& point)
{
    std::string escaped;
    for (char c : point) escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
    return "36 25 8:1 / " + escaped + " rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
}

TEST_P(DiskScannerTest, StaysOnTheFileSystemByTheMountTableNotByTheDevice)
{
    TempTree t;
    t.file("root/a.bin", 10);
    t.file("root/bound here/big.bin", 3'000'000);  // same device, but a mount point
    t.dir("root/subvolume");                       // another device, but no mount point
    t.dir("root/mounted");
    t.link("linked-root", t.path("root"));
    std::ofstream(t.path("mountinfo")) << "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                       << mountLine(real(t.path("root")) + "/bound here")
                                       << mountLine(real(t.path("root")) + "/mounted");
    const unsigned threads = GetParam();
    const int answer = testing::withMounts({t.path("root/subvolume"), t.path("root/mounted")}, [&] {
        t.file("root/subvolume/big.bin", 2'000'000);
        t.file("root/mounted/big.bin", 2'000'000);
        int failures = 0;
        for (const std::string& root : {t.path("root"), t.path("linked-root")}) {
            const auto tree =
                DiskScanner("/nonexistent-home", threads, t.path("mountinfo")).scan(root, std::nullopt, {});
            if (tree.children.size() != 1 || tree.children[0].name != "subvolume") failures |= 1;
            if (tree.bytes != allocated(t.path("root")) + allocated(t.path("root/a.bin")) +
                                  allocated(t.path("root/subvolume")) + allocated(t.path("root/subvolume/big.bin"))) {
                failures |= 2;
            }
        }
        // Without a mount table the walk keeps to the root's device.
        const auto fallback =
            DiskScanner("/nonexistent-home", threads, t.path("missing")).scan(t.path("root"), std::nullopt, {});
        if (fallback.children.size() != 1 || fallback.children[0].name != "bound here") failures |= 4;
        return failures;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
    EXPECT_EQ(answer, 0);
}

TEST_P(DiskScannerTest, NeverFollowsALinkSwappedInForAFolderOnTheWay)
{
    TempTree t;
    t.file("elsewhere/inner/huge.bin", 5'000'000);
    t.file("root/outer/inner/small.bin", 10);
    t.link("root/swap", t.path("elsewhere"));
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        const std::string a = t.path("root/outer"), b = t.path("root/swap");
        while (!done) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    });
    std::uint64_t largest = 0;
    for (int i = 0; i < 500 && largest < 1'000'000; ++i) {
        largest = std::max(largest, scanner().scan(t.path("root"), std::nullopt, {}).bytes);
    }
    done = true;
    swapper.join();
    EXPECT_LT(largest, 1'000'000u);
}

// Folder sizes as an entry-by-entry walk in listing order gives them: a
// hard-linked file counts in the folder where the walk meets it first.
std::uint64_t referenceBytes(const std::string& path, std::uint64_t own,
                             std::set<std::pair<std::uint64_t, std::uint64_t>>& seen,
                             std::map<std::string, std::uint64_t>& sizes)
{
    const auto listing = DirectoryListing::list(path);
    if (!listing.hasEntries()) return sizes[path] = 0;
    std::uint64_t total = own;
    for (const auto& entry : listing.entries) {
        const std::string child = path + "/" + entry.name;
        if (entry.isDirectory) {
            total += referenceBytes(child, entry.allocatedBytes, seen, sizes);
        } else if (entry.isSymlink || entry.linkCount < 2 || seen.insert({entry.device, entry.inode}).second) {
            total += entry.allocatedBytes;
        }
    }
    return sizes[path] = total;
}

void expectSizes(const SizeNode& node, const std::map<std::string, std::uint64_t>& sizes, int& folders)
{
    if (!node.isDirectory) return;
    ++folders;
    EXPECT_EQ(node.bytes, sizes.at(node.path)) << node.path;
    for (const auto& child : node.children) expectSizes(child, sizes, folders);
}

TEST_P(DiskScannerTest, HardLinksCountWhereTheWalkFirstMeetsThemAmongSubfolders)
{
    // Each folder holds subfolders and links to files deep in its neighbour,
    // so which folder counts a file (and keeps a node) depends on whether the
    // walk meets a link before or after the subfolder that holds another.
    TempTree t;
    for (int d = 0; d < 6; ++d) {
        for (int s = 0; s < 4; ++s) t.file("root/d" + std::to_string(d) + "/s" + std::to_string(s) + "/own.bin", 4096);
    }
    for (int d = 0; d < 6; ++d) {
        for (int s = 0; s < 4; ++s) {
            const auto target = t.file("root/d" + std::to_string(d) + "/s" + std::to_string(s) + "/shared.bin",
                                       1'200'000 + 4096 * static_cast<std::size_t>(s));
            const std::string here = "root/d" + std::to_string((d + 1) % 6);
            ASSERT_EQ(::link(target.c_str(), t.path(here + "/l" + std::to_string(s) + ".bin").c_str()), 0);
            ASSERT_EQ(::link(target.c_str(), t.path(here + "/s" + std::to_string(s) + "/m.bin").c_str()), 0);
        }
    }
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    std::map<std::string, std::uint64_t> sizes;
    referenceBytes(t.path("root"), allocated(t.path("root")), seen, sizes);
    const auto tree = scanner().scan(t.path("root"), std::nullopt, {});
    int folders = 0;
    expectSizes(tree, sizes, folders);
    EXPECT_GT(folders, 6);
    EXPECT_EQ(tree.bytes, du(t.path("root")));
}

// Every folder's path and size below `node`, as a walk kept them.
void sizesOf(const SizeNode& node, std::map<std::string, std::uint64_t>& sizes)
{
    sizes[node.path] = node.bytes;
    for (const SizeNode& child : node.children) sizesOf(child, sizes);
}

// An item measured again inside a scanned root counts its hard-linked files
// as that scan counts them, where the walk first meets them: an item whose
// files have names outside it is measured with the folder above it, up to
// the root itself when only the root holds every name or none does. Nothing
// is left unmeasured, and each folder measured agrees with the scan.
TEST_P(DiskScannerTest, AnItemMeasuredAgainInsideItsScanCountsHardLinksAsTheScanDoes)
{
    TempTree t;
    const auto link = [&](const std::string& from, const std::string& to) {
        ASSERT_EQ(::link(t.path(from).c_str(), t.path(to).c_str()), 0) << to;
    };
    t.file("root/alone/x/own.bin", 1'500'000);
    t.file("root/alone/x/copy.bin", 1'200'000);  // a copy of the store's file, not a name of it
    t.file("root/self/x/a.bin", 1'300'000);
    link("root/self/x/a.bin", "root/self/x/again.bin");
    t.file("root/sibling/y/b.bin", 1'400'000);
    t.dir("root/sibling/x");
    link("root/sibling/y/b.bin", "root/sibling/x/b.bin");
    t.file("root/store/c.bin", 1'600'000);
    t.dir("root/far/x");
    link("root/store/c.bin", "root/far/x/c.bin");
    t.file("outside/d.bin", 1'700'000);
    t.dir("root/out/x");
    link("outside/d.bin", "root/out/x/d.bin");
    t.file("root/files/e.bin", 1'800'000);
    link("root/files/e.bin", "root/files/f.bin");

    struct Row {
        const char* item;
        const char* measured;  // what is walked to count it as the scan does
    };
    const Row rows[] = {
        {"root/alone/x", "root/alone/x"},  // nothing linked: the item itself
        {"root/alone/x/own.bin", "root/alone/x/own.bin"},
        {"root/self/x", "root/self/x"},      // every name inside it
        {"root/sibling/x", "root/sibling"},  // the other name beside it
        {"root/far/x", "root"},              // elsewhere in the root, as pnpm's store
        {"root/out/x", "root"},              // outside the root: the scan counts it once, in the root
        {"root/files/f.bin", "root/files"},  // a file with another name
    };
    const SizeNode scanned = scanner().scan(t.path("root"), std::nullopt, {});
    std::map<std::string, std::uint64_t> scan;
    sizesOf(scanned, scan);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        const DiskScanner::Remeasured again = scanner().rescanWithin(t.path(row.item), t.path("root"));
        EXPECT_EQ(again.path, t.path(row.measured));
        EXPECT_EQ(again.node.path, again.path);
        std::map<std::string, std::uint64_t> sizes;
        sizesOf(again.node, sizes);
        for (const auto& [path, bytes] : sizes) {
            const auto found = scan.find(path);
            if (found == scan.end()) {
                ADD_FAILURE() << path << " is no node of the scan";
            } else {
                EXPECT_EQ(bytes, found->second) << path;
            }
        }
    }
    EXPECT_EQ(scanned.bytes, du(t.path("root")));
    // A removal's re-measure still measures none of these without the folder above.
    for (const char* item : {"root/sibling/x", "root/far/x", "root/files/f.bin"}) {
        EXPECT_FALSE(scanner().rescan(t.path(item))) << item;
    }
    EXPECT_THROW(scanner().rescanWithin(t.path("root/gone"), t.path("root")), ScanRootMissing);
}

INSTANTIATE_TEST_SUITE_P(Threads, DiskScannerTest, ::testing::Values(0u, 4u));

// A tree of a few hundred folders, with kept and folded files, hard links
// inside and out, a link and a name that isn't UTF-8.
void grow(const TempTree& t)
{
    for (int a = 0; a < 8; ++a) {
        for (int b = 0; b < 6; ++b) {
            const std::string folder = "root/a" + std::to_string(a) + "/b" + std::to_string(b);
            for (int c = 0; c < 5; ++c) t.file(folder + "/c" + std::to_string(c) + "/f", 4096 * (1 + (a * b * c) % 7));
            if ((a + b) % 5 == 0) t.file(folder + "/big.bin", 1'000'000 + 4096 * static_cast<std::size_t>(a + b));
        }
    }
    const auto shared = t.file("root/a1/shared.bin", 1'100'000);
    ::link(shared.c_str(), t.path("root/a5/b2/again.bin").c_str());
    const auto outside = t.file("outside.bin", 1'100'000);
    ::link(outside.c_str(), t.path("root/a3/linked-out.bin").c_str());
    t.link("root/a2/shortcut", t.path("outside.bin"));
    t.file("root/a4/caf\xe9/x", 1'050'000);
}

TEST(DiskScanner, ParallelWalkGivesTheSameTreeAsASequentialOne)
{
    TempTree t;
    grow(t);
    // The first walk sets the folders' access times, which later walks read.
    DiskScanner("/home/nobody", 0).scan(t.path("root"), std::nullopt, {});
    const auto sequential = DiskScanner("/home/nobody", 0).scan(t.path("root"), std::nullopt, {});
    for (unsigned threads : {1u, 4u}) {
        const auto parallel = DiskScanner("/home/nobody", threads).scan(t.path("root"), std::nullopt, {});
        EXPECT_TRUE(sequential == parallel) << threads << " threads";
    }
    EXPECT_EQ(sequential.bytes, du(t.path("root")));
    EXPECT_GT(sequential.children.size(), 3u);
}

std::string level(int i, std::size_t length)
{
    std::string name = std::to_string(i);
    return std::string(length > name.size() ? length - name.size() : 0, 'd') + name;
}

// `depth` nested folders below `root`, made through descriptors since their
// paths outgrow what one system call takes; a file of `bytes` at the bottom.
void makeChain(const std::string& root, int depth, std::size_t bytes, std::size_t nameLength = 8)
{
    int at = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(at, 0);
    for (int i = 0; i < depth; ++i) {
        const std::string name = level(i, nameLength);
        ASSERT_EQ(::mkdirat(at, name.c_str(), 0755), 0);
        const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        ASSERT_GE(next, 0);
        at = next;
    }
    const int fd = ::openat(at, "bottom.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ::close(at);
    ASSERT_GE(fd, 0);
    const std::string chunk(64 * 1024, 'x');
    for (std::size_t left = bytes; left > 0;) {
        const auto n = std::min(left, chunk.size());
        ASSERT_EQ(::write(fd, chunk.data(), n), static_cast<ssize_t>(n));
        left -= n;
    }
    ::close(fd);
}

// Removes what makeChain made, deepest first, without long paths.
void removeChain(int at, int depth, std::size_t nameLength = 8)
{
    const std::string name = level(depth, nameLength);
    const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
        ::unlinkat(at, "bottom.bin", 0);
        return;
    }
    removeChain(next, depth + 1, nameLength);
    ::close(next);
    ::unlinkat(at, name.c_str(), AT_REMOVEDIR);
}

std::size_t depthOf(const SizeNode& node)
{
    std::size_t deepest = 0;
    for (const auto& child : node.children) deepest = std::max(deepest, 1 + depthOf(child));
    return deepest;
}

// Deeper than one path can name: every folder is counted and the file at
// the bottom kept, whether folders are opened through their parent or, past
// the limit of folders held open, by path in pieces.
TEST(DiskScanner, FoldersBeyondTheLongestPathAreCountedAndKept)
{
    TempTree t;
    const std::string root = t.dir("root");
    makeChain(root, 60, 2'500'000, 200);  // a path of some 12,000 bytes
    const std::uint64_t expected = du(root);
    EXPECT_GT(expected, 2'500'000u + 60u * 4'096u);
    for (unsigned threads : {0u, 4u}) {
        for (unsigned held : {0u, 1u, 1024u}) {
            const auto tree = DiskScanner("/home/nobody", threads, "/proc/self/mountinfo", held).scan(root, {}, {});
            EXPECT_EQ(tree.bytes, expected) << threads << " threads, " << held << " held";
            const SizeNode* at = &tree;
            while (!at->children.empty()) at = &at->children[0];
            EXPECT_EQ(PathParts::fileName(at->path), "bottom.bin") << threads << " threads, " << held << " held";
            EXPECT_GT(at->path.size(), 12'000u);
        }
    }
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    removeChain(fd, 0, 200);
    ::close(fd);
}

// Thousands of levels: counted in full, and kept only as deep as a saved
// scan may nest, the rest folded into the deepest folder kept.
TEST(DiskScanner, TreesDeeperThanASavedScanNestsAreCountedInFull)
{
    TempTree t;
    const std::string root = t.dir("root");
    makeChain(root, 2'500, 2'500'000);
    const std::uint64_t expected = du(root);
    const auto tree = DiskScanner("/home/nobody", 4).scan(root, {}, {});
    EXPECT_EQ(tree.bytes, expected);
    EXPECT_EQ(depthOf(tree), 1024u);
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    removeChain(fd, 0);
    ::close(fd);
}

TEST(DiskScanner, FoldersHeldOpenOrNotGiveTheSameTree)
{
    TempTree t;
    grow(t);
    DiskScanner("/home/nobody", 0).scan(t.path("root"), std::nullopt, {});
    const auto reference = DiskScanner("/home/nobody", 0).scan(t.path("root"), std::nullopt, {});
    for (unsigned held : {0u, 1u, 3u}) {
        for (unsigned threads : {0u, 4u}) {
            const auto tree =
                DiskScanner("/home/nobody", threads, "/proc/self/mountinfo", held).scan(t.path("root"), {}, {});
            EXPECT_TRUE(reference == tree) << threads << " threads, " << held << " held";
        }
    }
}

}  // namespace
}  // namespace lumetry
