// Deleting for good, and moving to the Trash, a cache that holds one chain
// of nested folders (a file in each), as deep as the argument says: every
// folder inside is judged by the removal rules and the folder catalogue on
// the way; `rm -rf` of the same chain beside them, in turn at each depth.
// Only the removal is timed; the chain is made again before each.
// Set LUMETRY_BENCH_DIR to make the chains somewhere else than the temp folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "probe/disk/RemoveTree.h"
#include "probe/disk/Trasher.h"

namespace lumetry {
namespace {

std::filesystem::path scratch()
{
    const char* dir = std::getenv("LUMETRY_BENCH_DIR");
    const std::filesystem::path base = dir && *dir ? dir : std::filesystem::temp_directory_path();
    return base / ("lumetry-deep-removal-" + std::to_string(::getpid()));
}

// `depth` folders d0000000/d0000001/... below `top`, each holding a small file.
bool makeChain(const std::filesystem::path& top, long depth)
{
    std::filesystem::create_directories(top);
    int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (long i = 0; at >= 0 && i < depth; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "d%07ld", i);
        const int next = ::mkdirat(at, name, 0755) == 0 ? ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(at);
        at = next;
        if (at < 0) return false;
        const int fd = ::openat(at, "f.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, "cached\n", 7) != 7) {
            if (fd >= 0) ::close(fd);
            ::close(at);
            return false;
        }
        ::close(fd);
    }
    if (at < 0) return false;
    ::close(at);
    return true;
}

// `rm -rf` of `path`: 0 when it went.
int removeWithRm(const std::string& path)
{
    if (path.find('\'') != std::string::npos) return -1;
    return std::system(("rm -rf -- '" + path + "'").c_str());
}

// Arguments: the chain's depth, and 0 to delete for good, 1 to move to the
// Trash or 2 to run `rm -rf`.
void removeDeepCache(benchmark::State& state)
{
    const std::filesystem::path root = scratch();
    const std::filesystem::path home = root / "home";
    const std::string item = (home / ".cache" / "deep").string();
    const CleanAction action = state.range(1) == 0 ? CleanAction::delete_ : CleanAction::trash;
    const Trasher trasher(home.string(), {}, FreedesktopTrash((root / "data").string(), ::getuid()));
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(root / "data");
        const bool made = makeChain(item, state.range(0));
        state.ResumeTiming();
        if (state.range(1) == 2) {
            if (!made || removeWithRm(item) != 0) {
                state.SkipWithError("the chain wasn't made or removed");
                break;
            }
            continue;
        }
        const auto results = trasher.perform({TrashItem{item, 0}}, action);
        const auto expected =
            action == CleanAction::delete_ ? TrashResult::Outcome::Kind::deleted : TrashResult::Outcome::Kind::moved;
        if (!made || results.at(0).outcome.kind != expected) {
            state.SkipWithError("the chain wasn't made or removed");
            break;
        }
    }
    // Whatever is left (a Trash holding the chain) goes through descriptors too.
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
        RemoveTree::removeAt(fd, "data", st.st_dev);
        RemoveTree::removeAt(fd, "home", st.st_dev);
    }
    if (fd >= 0) ::close(fd);
    std::filesystem::remove_all(root);
}
BENCHMARK(removeDeepCache)
    ->ArgsProduct({{2'500, 5'000, 20'000}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lumetry
