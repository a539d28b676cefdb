// Scanning speed of the disk scanner. By default it walks /usr (warm cache
// after the first iteration); set LUMETRY_BENCH_ROOT to walk another tree.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "probe/disk/DiskScanner.h"

namespace {

std::string benchRoot()
{
    const char* root = std::getenv("LUMETRY_BENCH_ROOT");
    return root && *root ? root : "/usr";
}

void scanTree(benchmark::State& state)
{
    const lumetry::DiskScanner scanner("/nonexistent-home", static_cast<unsigned>(state.range(0)));
    const std::string root = benchRoot();
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        auto tree = scanner.scan(root, std::nullopt, {});
        bytes = tree.bytes;
        benchmark::DoNotOptimize(tree);
    }
    state.counters["treeBytes"] = static_cast<double>(bytes);
}
BENCHMARK(scanTree)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
