// Scanning speed of the disk scanner, on one thread and with the default
// workers. By default it walks /usr (warm cache after the first iteration);
// set LUMETRY_BENCH_ROOT to walk another tree, such as the home of 1,000,000
// files that bench/make-scan-home.py makes. bench/scan-vs-peers.sh sets the
// whole command beside du, gdu and ncdu.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "probe/disk/DiskScanner.h"

namespace {

std::string benchRoot()
{
    const char* root = std::getenv("LUMETRY_BENCH_ROOT");
    return root && *root ? root : "/usr";
}

// Argument: listing workers, or -1 for the scanner's default.
void scanTree(benchmark::State& state)
{
    const auto workers =
        state.range(0) < 0 ? std::nullopt : std::optional<unsigned>(static_cast<unsigned>(state.range(0)));
    const lumetry::DiskScanner scanner("/nonexistent-home", workers);
    const std::string root = benchRoot();
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        auto tree = scanner.scan(root, std::nullopt, {});
        bytes = tree.bytes;
        benchmark::DoNotOptimize(tree);
    }
    state.counters["treeBytes"] = static_cast<double>(bytes);
}
BENCHMARK(scanTree)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
