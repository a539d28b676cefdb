// The size tree on the space map's hot paths: laying a home-sized tree out
// as rings, and trimming removed items out of a whole-disk-sized tree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/storage/RemovalSelection.h"
#include "core/storage/SizeNode.h"
#include "core/storage/SunburstLayout.h"

namespace lumetry {
namespace {

// A fixed pseudo-random sequence, so every run measures the same tree.
struct Sequence {
    // Must not be zero: shifts and exclusive ors of zero give zero again, and every draw would
    // then be the same.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

// A folder of exactly `nodes` nodes (itself included): 3 to 14 items, about
// a third of them folders that share the remaining nodes, sizes from 1 MB to
// 4 GB (long-tailed), a locked folder now and then.
SizeNode build(const std::string& path, const std::string& name, int nodes, Sequence& seq,
               std::vector<std::string>* paths, bool evenSizes = false)
{
    SizeNode node{.name = name,
                  .path = path,
                  .isDirectory = true,
                  .restBytes = seq.next() % 50'000'000,
                  .restCount = static_cast<std::int64_t>(seq.next() % 400)};
    // A folder of one node gets no items here, which ends the recursion. Small folders are capped
    // at nodes - 1 items, so the total is never exceeded.
    const int count = std::min(nodes - 1, 3 + static_cast<int>(seq.next() % 12));
    // Nodes left to hand down once each item has been counted as one: 100 nodes with 10 items
    // leave 100 - 1 - 10 = 89.
    int spare = nodes - 1 - count;
    std::vector<int> folderShare(static_cast<std::size_t>(count), 0);
    std::vector<bool> isFolder(static_cast<std::size_t>(count), false);
    int folders = 0;
    for (int i = 0; i < count; ++i) {
        // The last item is made a folder if nodes are spare and no other folder can take them,
        // otherwise the tree would come out too small. The draw stands first so that each item
        // uses exactly one number, whatever the second test says.
        if (seq.next() % 3 == 0 || (spare > 0 && i == count - 1 && folders == 0)) {
            isFolder[static_cast<std::size_t>(i)] = true;
            ++folders;
        }
    }
    for (int i = 0, left = folders; i < count; ++i) {
        if (!isFolder[static_cast<std::size_t>(i)]) continue;
        // The last folder takes all that is left, which keeps the node count exact. With 89 spare
        // and two folders, a first draw of 30 leaves 59 for the second. The + 1 lets a share be
        // the whole remainder and avoids a modulo by zero when nothing is spare.
        const int share = left == 1 ? spare : static_cast<int>(seq.next() % static_cast<std::uint64_t>(spare + 1));
        folderShare[static_cast<std::size_t>(i)] = share;
        spare -= share;
        --left;
    }
    std::uint64_t total = node.restBytes + 4096;
    std::vector<SizeNode> children;
    for (int i = 0; i < count; ++i) {
        // The index keeps siblings' names distinct even when the random suffixes match, so no path
        // occurs twice in the tree.
        const std::string childName = "item" + std::to_string(i) + "-" + std::to_string(seq.next() % 1000);
        const std::string childPath = path + "/" + childName;
        // Parents are listed before their contents. The root is never listed, so the list ends up
        // one shorter than the node count.
        if (paths) paths->push_back(childPath);
        if (isFolder[static_cast<std::size_t>(i)]) {
            // The 1 is the folder itself, already counted among its parent's items; the share
            // covers only what lies inside it.
            children.push_back(
                build(childPath, childName, 1 + folderShare[static_cast<std::size_t>(i)], seq, paths, evenSizes));
        } else if (seq.next() % 50 == 0) {
            // A locked folder is a leaf here. It was not marked as a folder above, so it holds no
            // share of the nodes that would go missing.
            children.push_back({.name = childName,
                                .path = childPath,
                                .isDirectory = true,
                                .isLocked = true,
                                .category = StorageCategory::system});
        } else {
            // Even files all fall between 64,000,000 and 64,999,999 bytes. They skip the draw for
            // the scale, so later draws shift and the two kinds of tree differ in shape as well as
            // in sizes.
            const std::uint64_t scale = evenSizes ? 64 : 1ull << (seq.next() % 12);
            children.push_back(
                {.name = childName, .path = childPath, .bytes = 1'000'000 * scale + seq.next() % 1'000'000});
        }
        total += children.back().bytes;
    }
    // Largest first, with the name deciding between equal sizes. Sibling names are distinct, so
    // the order is fully determined.
    std::stable_sort(children.begin(), children.end(), [](const SizeNode& a, const SizeNode& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.name < b.name;
    });
    node.children = SizeNodeList(std::move(children));
    node.bytes = total;
    return node;
}

// Starts a fresh sequence on each call, so equal arguments give an identical tree. Collecting
// paths uses no draws and leaves the tree unchanged.
SizeNode tree(int nodes, std::vector<std::string>* paths = nullptr, bool evenSizes = false)
{
    Sequence seq;
    return build("/home/me", "me", nodes, seq, paths, evenSizes);
}

// state.range(0): 1 gives files of even size, so far more items are wide
// enough for an arc of their own.
void BM_RingLayout5000Nodes(benchmark::State& state)
{
    const SizeNode root = tree(5000, nullptr, state.range(0) == 1);
    std::size_t arcs = 0;
    for (auto _ : state) {
        auto result = SunburstLayout::arcs(root, 5, 1.0);
        arcs = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["arcs"] = static_cast<double>(arcs);
    state.counters["nodes"] = 5000;
}
BENCHMARK(BM_RingLayout5000Nodes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Remove100PathsFrom100000Nodes(benchmark::State& state)
{
    std::vector<std::string> paths;
    const SizeNode root = tree(100'000, &paths);
    std::unordered_set<std::string> removed;
    // Spreads the picks over the whole tree: 99,999 paths give a stride of 999 + 7 = 1,006, and
    // the hundredth pick is index 99,594, still short of wrapping. The loop tests the set's size,
    // so a repeated path would not count towards the 100.
    for (std::size_t i = 0; removed.size() < 100; i += paths.size() / 100 + 7) {
        removed.insert(paths[i % paths.size()]);
    }
    for (auto _ : state) {
        SizeNode trimmed = root.removing(removed);
        benchmark::DoNotOptimize(trimmed);
    }
    state.counters["nodes"] = static_cast<double>(paths.size() + 1);
}
BENCHMARK(BM_Remove100PathsFrom100000Nodes)->Unit(benchmark::kMillisecond);

// Adding a folder to the delete list judges every folder inside it.
void BM_DeleteListAdd100000NodeFolder(benchmark::State& state)
{
    const SizeNode root = tree(100'000);
    // Counts a folder and everything below it with its own stack instead of recursion. The stack
    // holds pointers into the tree, which must stay unchanged meanwhile.
    const auto count = [](const SizeNode& top) {
        std::size_t n = 0;
        std::vector<const SizeNode*> stack{&top};
        while (!stack.empty()) {
            const SizeNode* next = stack.back();
            stack.pop_back();
            ++n;
            for (const SizeNode& child : next->children) stack.push_back(&child);
        }
        return n;
    };
    std::size_t most = 0;
    SizeNode folder;
    for (const SizeNode& child : root.children) {
        // Keeps a copy of the unlocked child folder with the most nodes. It is only one branch of
        // the tree, hence smaller than 100,000 nodes, and the counter reports its real size.
        if (child.isDirectory && !child.isLocked && count(child) > most) {
            most = count(child);
            folder = child;
        }
    }
    state.counters["nodes"] = static_cast<double>(most);
    const std::vector<std::string> extras = {"/usr/bin/lumetry", "/home/me/.local/share/Lumetry",
                                             "/home/me/.local/share/Quillfen"};
    for (auto _ : state) {
        // A new list for each run, so that the folder is always added to an empty one; creating
        // the list is part of the measured time.
        RemovalSelection list;
        benchmark::DoNotOptimize(list.add(folder, "/home/me", extras));
    }
}
BENCHMARK(BM_DeleteListAdd100000NodeFolder)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumetry
