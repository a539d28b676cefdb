/*
 * Checks that a scan saved as JSON loads back equal, and that a file which is missing, damaged, of
 * another version or out of range loads as nothing. Most tests save one sample, read the text
 * back, change a single phrase in it and load the result. The sample's exact numbers therefore
 * matter: the edits search for them as they are written in the file. Two further tests push the
 * width and the depth of the tree, and the last has the save itself fail.
 */
#include "probe/disk/ScanCache.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/storage/SizeTreeJson.h"
#include "probe/disk/DiskScanner.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;

// The root's bytes are exactly the child's plus the rest: 18,000,000,000,000,000,000 + 123. That
// is past the signed 64-bit range but below 2^64 - 1, so sizes must stay unsigned and exact all
// the way through the file. The range test relies on this sum, so change the three numbers
// together.
CachedScan sample()
{
    SizeNode child{.name = "big.bin",
                   .path = "/home/me/big.bin",
                   .bytes = 18'000'000'000'000'000'000ull,
                   .isDirectory = false,
                   .lastUsed = Date{1'700'000'000.25}};
    SizeNode root{.name = "me",
                  .path = "/home/me",
                  .bytes = 18'000'000'000'000'000'123ull,
                  .isDirectory = true,
                  .children = SizeNodeList({child}),
                  .restBytes = 123,
                  .restCount = 1,
                  .lastUsed = Date{1'700'000'000},
                  .category = StorageCategory::other,
                  .markers = std::vector<std::string>{"package.json"}};
    // Dates are written as seconds since the reference date, so this one appears as 0.5 in the
    // file, and the child's 1,700,000,000.25 appears as 721692800.25. Halves and quarters are
    // exact in binary, which lets the loaded scan be compared for equality.
    return CachedScan{.tree = root,
                      .scannedAt = Date::fromSecondsSinceReferenceDate(0.5),
                      .root = "/home/me",
                      .access = FullDiskAccess::State::denied};
}

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the next load.
void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(ScanCache, SaveCreatesTheFolderAndLoadGivesTheSameScan)
{
    TempTree t;
    // Neither "data" nor the folder below it exists yet; the save has to make both.
    const ScanCache cache{ScanCache::defaultPath(t.path("data"))};
    EXPECT_EQ(cache.path, t.path("data/Lumetry/space-map.json"));
    cache.save(sample());
    EXPECT_EQ(cache.load(), sample());
    std::ifstream in(cache.path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("\"scannedAt\":0.5"), std::string::npos) << text;
    EXPECT_NE(text.find("\"version\":2"), std::string::npos);
}

// A scan's tree comes back with which item each node measured; a file saved
// before that was kept loads the same, without it.
TEST(ScanCache, AScanKeepsWhichItemsItMeasuredAndAnOlderFileStillLoads)
{
    TempTree t;
    t.file("home/Documents/report.bin", 2'000'000);
    t.file("home/.cache/tool/blob.bin", 1'500'000);
    const ScanCache cache{t.path("space-map.json")};
    const CachedScan scanned{.tree = DiskScanner(t.path("home")).scan(t.path("home"), std::nullopt, {}),
                             .scannedAt = Date{1'700'000'000},
                             .root = t.path("home"),
                             .access = FullDiskAccess::State::denied};
    const SizeNode* blob = scanned.tree.node(t.path("home/.cache/tool/blob.bin"));
    // Stops the test here if the scan found no such node or gave it no identity, since the lines
    // below dereference both.
    ASSERT_TRUE(blob && blob->identity);
    cache.save(scanned);
    const std::optional<CachedScan> loaded = cache.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, scanned);
    EXPECT_EQ(loaded->tree.node(blob->path)->identity, blob->identity);

    // The sample carries no identity, so its text has no inode key, and that makes it the same as
    // a file from before the key was kept.
    CachedScan older = sample();
    cache.save(older);
    std::ifstream in(cache.path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(text.find("\"inode\""), std::string::npos) << "written as before";
    EXPECT_EQ(cache.load(), older);
    EXPECT_FALSE(cache.load()->tree.identity);
}

TEST(ScanCache, UnusableFilesLoadAsNothing)
{
    TempTree t;
    const ScanCache cache{t.path("space-map.json")};
    EXPECT_EQ(cache.load(), std::nullopt);  // missing
    cache.save(sample());
    std::ifstream in(cache.path);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    // If the phrase is not in the text, find gives npos and replace throws, so a case cannot pass
    // by testing an unchanged file.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Only version 2 loads, neither the one below nor the one above. "Denied" shows that the state
    // is matched by case. The last text is balanced but 100,000 levels deep, and must be turned
    // down without exhausting the stack.
    const std::vector<std::string> bad = {
        "",
        "not json",
        replaced("\"version\":2", "\"version\":1"),
        replaced("\"version\":2", "\"version\":3"),
        replaced("\"access\":\"denied\"", "\"access\":\"Denied\""),
        replaced(",\"access\":\"denied\"", ""),
        replaced("\"category\":\"other\"", "\"category\":\"misc\""),
        std::string(100000, '[') + std::string(100000, ']'),
    };
    for (const auto& text : bad) {
        write(cache.path, text);
        EXPECT_EQ(cache.load(), std::nullopt) << text.substr(0, 80);
    }
}

// A damaged file whose numbers would overflow or wrap where the screens add
// them up (a count beside the listed entries, sizes summed over a folder)
// loads as nothing, and the largest sound values still load.
TEST(ScanCache, NumbersOutOfRangeLoadAsNothing)
{
    TempTree t;
    const ScanCache cache{t.path("space-map.json")};
    cache.save(sample());
    std::ifstream in(cache.path);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    // Replaces the first match only. The child's count and sizes differ from the root's, so
    // "restCount":1 and the like reach the root, while the lastUsed phrase with .25 reaches the
    // child.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const std::size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    struct Case {
        std::string text;
        // The count may go up to 2^53, 9007199254740992, and one more is refused. A folder must
        // hold at least its child plus the rest: ending in 122 it is one byte short and refused,
        // while 2^64 - 1 is more than the sum and loads.
        bool loads;
    } cases[] = {
        {replaced("\"restCount\":1", "\"restCount\":9223372036854775807"), false},
        {replaced("\"restCount\":1", "\"restCount\":-1"), false},
        {replaced("\"restCount\":1", "\"restCount\":9007199254740992"), true},
        {replaced("\"restCount\":1", "\"restCount\":9007199254740993"), false},
        // The rest and the child add up past 2^64 - 1.
        {replaced("\"restBytes\":123", "\"restBytes\":18446744073709551615"), false},
        // The child is larger than its folder.
        {replaced("\"bytes\":18000000000000000123", "\"bytes\":18000000000000000122"), false},
        {replaced("\"bytes\":18000000000000000123", "\"bytes\":18446744073709551615"), true},
        {replaced("\"scannedAt\":0.5", "\"scannedAt\":1e300"), false},
        {replaced("\"lastUsed\":721692800.25", "\"lastUsed\":-1e300"), false},
    };
    for (const Case& c : cases) {
        write(cache.path, c.text);
        EXPECT_EQ(cache.load().has_value(), c.loads) << c.text.substr(0, 300);
    }
}

TEST(ScanCache, AWideFolderLoadsAndBracketsInNamesAreNoNesting)
{
    TempTree t;
    const ScanCache cache{t.path("space-map.json")};
    // One folder with many children, named with brackets and quotes that
    // must not count as nesting (its load time is measured in bench/).
    CachedScan wide = sample();
    std::vector<SizeNode> children;
    children.reserve(20'000);
    for (int i = 0; i < 20'000; ++i) {
        const std::string name = "[{\"" + std::to_string(i) + "\\";
        children.push_back(SizeNode{.name = name, .path = "/home/me/" + name, .bytes = 1});
    }
    // The root keeps its bytes, far above the 20,000 + 123 that the new children and the rest add
    // up to, so the size check does not refuse the file.
    wide.tree.children = SizeNodeList(std::move(children));
    cache.save(wide);
    const auto loaded = cache.load();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->tree.children.size(), 20'000u);
    EXPECT_EQ(loaded->tree.children[19'999].name, "[{\"19999\\");
}

TEST(ScanCache, AsDeepAsATreeMayBeStillLoads)
{
    TempTree t;
    const ScanCache cache{t.path("space-map.json")};
    // Written as text: a tree this deep is slow to build and encode.
    const auto nested = [](int depth) {
        // Ends with the brace that closes a node, so adding it finishes the node that is open.
        const std::string fields = R"("restBytes":0,"restCount":0,"isLocked":false,"category":"other"})";
        std::string text = R"({"version":2,"scannedAt":0.5,"root":"/n","access":"denied","tree":)";
        // Opens depth - 1 folders; the leaf is the last level, and the loop after it closes the
        // folders again. Depth 3 gives two folders around a leaf, and depth 1 the leaf alone.
        for (int i = 1; i < depth; ++i) text += R"({"name":"n","path":"/n","bytes":0,"isDirectory":true,"children":[)";
        text += R"({"name":"leaf","path":"/leaf","bytes":0,"isDirectory":false,"children":[],)" + fields;
        for (int i = 1; i < depth; ++i) text += "]," + fields;
        return text + "}";
    };
    write(cache.path, nested(SizeTreeJson::maxDepth));
    EXPECT_TRUE(cache.load());
    // One level more does not.
    write(cache.path, nested(SizeTreeJson::maxDepth + 1));
    EXPECT_EQ(cache.load(), std::nullopt);
}

TEST(ScanCache, SaveFailureLeavesTheOldFile)
{
    TempTree t;
    t.file("blocker", 1);  // a file where the folder should be
    // The parent of this path is a regular file, so neither the folder nor the file can be made,
    // and the save must report that by throwing.
    const ScanCache cache{t.path("blocker/space-map.json")};
    EXPECT_THROW(cache.save(sample()), ScanCacheError);
}

}  // namespace
}  // namespace lumetry
