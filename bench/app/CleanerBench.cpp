// The quick clean's plan of a generated home holding 50,000 cache files:
// the planner alone, and the whole background step the screen's model runs
// (reading this machine's processes and what they hold open, then planning),
// from "scan" until the plan is back on the main thread. The page cache is
// warm after the first run.
#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/space/CleanerModel.h"
#include "probe/disk/CleanerScanner.h"

namespace lumetry {
namespace {

namespace fs = std::filesystem;

constexpr int appFolders = 160;
constexpr int filesPerApp = 250;  // 40,000 app-cache files
constexpr int npmFolders = 100;
constexpr int filesPerNpm = 100;  // 10,000 npm-cache files

// Made once per run and removed at exit.
class GeneratedHome {
public:
    GeneratedHome()
    {
        std::string pattern = (fs::temp_directory_path() / "lumetry-clean-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        const std::string chunk(2'000, 'x');
        const auto fill = [&](const fs::path& folder, int count) {
            fs::create_directories(folder);
            for (int i = 0; i < count; ++i) std::ofstream(folder / ("f" + std::to_string(i))) << chunk;
        };
        for (int a = 0; a < appFolders; ++a)
            fill(fs::path(home()) / ".cache" / ("app" + std::to_string(a)), filesPerApp);
        for (int n = 0; n < npmFolders; ++n)
            fill(fs::path(home()) / ".npm/_cacache/content" / std::to_string(n), filesPerNpm);
    }
    ~GeneratedHome()
    {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string home() const { return root_ + "/home"; }

private:
    std::string root_;
};

const GeneratedHome& generated()
{
    static const GeneratedHome home;
    return home;
}

void BM_QuickCleanPlan50kFiles(benchmark::State& state)
{
    const CleanerScanner scanner{generated().home(), PathProfile::linuxHome};
    std::size_t items = 0;
    for (auto _ : state) {
        const CleanPlan plan = scanner.plan(RunningSet{}, Date{2e9});
        items = plan.allItemIDs().size();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_QuickCleanPlan50kFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuickCleanModelScan50kFiles(benchmark::State& state)
{
    CleanerModel model(generated().home());
    model.setProfile(PathProfile::linuxHome);
    for (auto _ : state) {
        model.scan();
        while (model.phase().kind != CleanerModel::Phase::Kind::ready) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(200);
        }
    }
    state.counters["items"] = static_cast<double>(model.plan() ? model.plan()->allItemIDs().size() : 0);
}
BENCHMARK(BM_QuickCleanModelScan50kFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumetry
