// Loading a saved scan whose one folder holds very many children: the depth
// check must stay linear in the size of a child list.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "probe/disk/ScanCache.h"

namespace lumetry {
namespace {

void LoadWideFolder(benchmark::State& state)
{
    const auto children = static_cast<int>(state.range(0));
    // mkdtemp overwrites the six X's in place, so this has to be a mutable string, and afterwards
    // it holds the real folder name.
    std::string folder = (std::filesystem::temp_directory_path() / "lumetry-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("couldn't make a scratch folder");
        return;
    }
    const ScanCache cache{folder + "/space-map.json"};
    std::vector<SizeNode> nodes;
    nodes.reserve(static_cast<std::size_t>(children));
    for (int i = 0; i < children; ++i) {
        nodes.push_back(
            SizeNode{.name = "f" + std::to_string(i), .path = "/home/me/f" + std::to_string(i), .bytes = 1});
    }
    // Each child is 1 byte, so the root's size equals the number of children and the saved totals
    // agree.
    SizeNode root{.name = "me",
                  .path = "/home/me",
                  .bytes = static_cast<std::uint64_t>(children),
                  .isDirectory = true,
                  .children = SizeNodeList(std::move(nodes))};
    // Saved once, ahead of the loop, so that only loading is timed. The tree is moved in, and root
    // must not be read after this.
    cache.save(CachedScan{.tree = std::move(root), .root = "/home/me"});
    for (auto _ : state) {
        auto loaded = cache.load();
        if (!loaded) state.SkipWithError("the saved scan did not load");
        benchmark::DoNotOptimize(loaded);
    }
    std::filesystem::remove_all(folder);
}
// The sizes are ten times apart: linear work takes roughly ten times as long on the larger one,
// quadratic work about a hundred times.
BENCHMARK(LoadWideFolder)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumetry
