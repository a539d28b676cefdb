// The delete list's checks on the disk of a large folder: a folder of 303,031
// entries (30 folders of 100 folders of 100 small files) put on the list and
// taken off again by toggle() as many times as the argument says, then either
// the model destroyed, as when the window closes or the app quits, or the
// list's move to the Trash asked for (a runner that moves nothing, so only
// the wait before it counts). Only the close, or the move from its request to
// its results, is timed. The tree is made once per run, with a warm cache.
// Set LUMETRY_BENCH_DIR to make it somewhere else than the temp folder.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/space/RemovalModel.h"

namespace lumetry {
namespace {

constexpr int tops = 30, middles = 100, files = 100;

std::filesystem::path scratch()
{
    const char* dir = std::getenv("LUMETRY_BENCH_DIR");
    const std::filesystem::path base = dir && *dir ? dir : std::filesystem::temp_directory_path();
    return base / ("lumetry-removal-close-" + std::to_string(::getpid()));
}

bool makeFiles(int folder)
{
    for (int i = 0; i < files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", i);
        const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        ::close(fd);
    }
    return true;
}

bool makeTree(const std::filesystem::path& top)
{
    std::filesystem::create_directories(top);
    for (int a = 0; a < tops; ++a) {
        for (int b = 0; b < middles; ++b) {
            char name[32];
            std::snprintf(name, sizeof name, "a%02d/b%03d", a, b);
            const std::filesystem::path folder = top / name;
            std::filesystem::create_directories(folder);
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool made = fd >= 0 && makeFiles(fd);
            if (fd >= 0) ::close(fd);
            if (!made) return false;
        }
    }
    return true;
}

struct Tree {
    Tree() : root(scratch()), home(root / "home"), item(home / "work" / "big") { made = makeTree(item); }
    ~Tree() { std::filesystem::remove_all(root); }
    std::filesystem::path root, home, item;
    bool made = false;
};

Tree& tree()
{
    static Tree shared;
    return shared;
}

std::unique_ptr<RemovalModel> modelAfterToggles(long toggles)
{
    const Tree& t = tree();
    auto model = std::make_unique<RemovalModel>(t.home.string(), std::vector<std::string>{}, false,
                                                [](const std::vector<std::string>&) {});
    model->setAppNameLookup([](const std::string&) { return std::nullopt; });
    const SizeNode node{.name = "big", .path = t.item.string(), .bytes = 1'000'000'000, .isDirectory = true};
    for (long i = 0; i < toggles; ++i) model->toggle(node);
    return model;
}

// Argument: how many times toggle() is called (an odd count leaves the folder listed).
void BM_CloseAfterToggles(benchmark::State& state)
{
    if (!tree().made) {
        state.SkipWithError("the tree wasn't made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto model = modelAfterToggles(state.range(0));
        state.ResumeTiming();
        model.reset();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloseAfterToggles)->Arg(0)->Arg(3)->Arg(7)->Arg(14)->Iterations(3)->Unit(benchmark::kMillisecond);

// Argument: toggle() calls before the folder is listed once more and the move asked for.
void BM_MoveAfterToggles(benchmark::State& state)
{
    if (!tree().made) {
        state.SkipWithError("the tree wasn't made");
        return;
    }
    const SizeNode node{.name = "big", .path = tree().item.string(), .bytes = 1'000'000'000, .isDirectory = true};
    for (auto _ : state) {
        state.PauseTiming();
        auto model = modelAfterToggles(state.range(0));
        if (!model->selection().contains(node.path)) model->toggle(node);
        model->setTrashRunner([](const std::vector<TrashItem>& items) {
            std::vector<TrashResult> results;
            for (const TrashItem& item : items)
                results.push_back({item.path, item.bytes, TrashResult::Outcome::refused("not moved")});
            return results;
        });
        state.ResumeTiming();
        model->moveToTrash();
        QElapsedTimer waited;
        waited.start();
        while (model->isRunning() && waited.elapsed() < 600'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(200);
        }
        state.PauseTiming();
        if (model->isRunning()) state.SkipWithError("the move didn't end within ten minutes");
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MoveAfterToggles)->Arg(0)->Arg(6)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumetry
