// The disk-space screen's hot paths: painting the rings, the hover hit test,
// opening a very wide folder in the list, and a real scan driven by the
// screen's model against the storage check's own scan of the same folder.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <sstream>

#include "app/entry/StorageCheck.h"
#include "app/space/FolderList.h"
#include "app/space/SpaceMapModel.h"
#include "app/space/SunburstView.h"

namespace lumetry {
namespace {

SizeNode folder(const std::string& path, std::vector<SizeNode> children, std::uint64_t rest = 0)
{
    std::uint64_t bytes = rest;
    for (const SizeNode& c : children) bytes += c.bytes;
    std::stable_sort(children.begin(), children.end(),
                     [](const SizeNode& a, const SizeNode& b) { return a.bytes > b.bytes; });
    return SizeNode{.name = path.substr(path.rfind('/') + 1),
                    .path = path,
                    .bytes = bytes,
                    .isDirectory = true,
                    .children = SizeNodeList(std::move(children)),
                    .restBytes = rest,
                    .restCount = rest ? 10 : 0};
}

SizeNode file(const std::string& path, std::uint64_t bytes)
{
    return SizeNode{.name = path.substr(path.rfind('/') + 1), .path = path, .bytes = bytes};
}

// A home whose rings come out at about 500 arcs: five levels of folders of
// similar sizes, each wide enough to be drawn.
SizeNode ringsTree()
{
    std::mt19937 random(7);
    std::function<SizeNode(const std::string&, int)> build = [&](const std::string& path, int depth) {
        std::vector<SizeNode> kids;
        const int width = depth == 0 ? 9 : depth < 3 ? 2 : 3;
        for (int i = 0; i < width; ++i) {
            const std::string child = path + "/d" + std::to_string(i);
            if (depth >= 4)
                kids.push_back(file(child, 50'000'000 + random() % 50'000'000));
            else
                kids.push_back(build(child, depth + 1));
        }
        return folder(path, std::move(kids), 5'000'000);
    };
    return build("/home/me", 0);
}

void BM_RingsPaint500Arcs(benchmark::State& state)
{
    SpaceMapModel model(ringsTree(), Date{1e9}, "/home/me", std::nullopt);
    SunburstView view(model, false);
    view.resize(842, 578);
    QImage image(842, 578, QImage::Format_ARGB32_Premultiplied);
    view.render(&image);  // the sectors are laid out and filled once per focus and size
    const auto& arcs = model.arcs();
    std::size_t i = 0;
    for (auto _ : state) {
        model.setHovered(arcs[i++ % arcs.size()]);  // what a pointer move repaints
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["arcs"] = static_cast<double>(model.arcs().size());
}
BENCHMARK(BM_RingsPaint500Arcs)->Unit(benchmark::kMillisecond);

// The first paint after the focus changed: every sector filled again.
void BM_RingsFirstPaint500Arcs(benchmark::State& state)
{
    SpaceMapModel model(ringsTree(), Date{1e9}, "/home/me", std::nullopt);
    SunburstView view(model, false);
    QImage image(842, 578, QImage::Format_ARGB32_Premultiplied);
    int width = 842;
    for (auto _ : state) {
        view.resize(width, 578);  // a new size drops the laid-out sectors
        width = width == 842 ? 841 : 842;
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["arcs"] = static_cast<double>(model.arcs().size());
}
BENCHMARK(BM_RingsFirstPaint500Arcs)->Unit(benchmark::kMillisecond);

void BM_HoverHitTest(benchmark::State& state)
{
    SpaceMapModel model(ringsTree(), Date{1e9}, "/home/me", std::nullopt);
    const SunburstGeometry g = SunburstGeometry::forSize({842, 578});
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(0, 842), y(0, 578);
    std::vector<QPointF> points(4096);
    for (auto& p : points) p = QPointF(x(random), y(random));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.hit(points[i++ & 4095], model.arcs()).arc);
    }
    state.counters["arcs"] = static_cast<double>(model.arcs().size());
}
BENCHMARK(BM_HoverHitTest)->Unit(benchmark::kMicrosecond);

void BM_OpenFolderOf20000InTheList(benchmark::State& state)
{
    std::vector<SizeNode> wide;
    for (int i = 0; i < 20'000; ++i) {
        wide.push_back(file("/home/me/wide/f" + std::to_string(i), 1'000'000 + static_cast<std::uint64_t>(i) * 997));
    }
    SizeNode root = folder("/home/me", {folder("/home/me/wide", std::move(wide)), file("/home/me/x.bin", 9'000'000)});
    SpaceMapModel model(std::move(root), Date{1e9}, "/home/me", std::nullopt);
    FolderList list(model);
    list.resize(600, 560);
    QImage image(600, 560, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        model.open("/home/me/wide");  // rings, plans, rows and the first paint of the list
        list.render(&image);
        benchmark::DoNotOptimize(image.bits());
        state.counters["rows"] = static_cast<double>(list.rows().size());
        state.PauseTiming();
        model.zoomOut();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFolderOf20000InTheList)->Unit(benchmark::kMillisecond)->Iterations(5);

// The screen's scan of /usr, run through the model with the event loop
// turning, against the storage check's scan of the same folder. The longest
// pause of a 5 ms timer during the screen's scan shows whether the window answered.
void BM_ScanUsrScreenVsCheck(benchmark::State& state)
{
    {
        // Both sides read a warm cache: one walk first, not measured.
        std::ostringstream out, err;
        StorageCheckCommand::Environment env{.home = "/usr", .out = &out, .err = &err};
        StorageCheckCommand::run({"/usr", "--top", "0"}, env);
    }
    for (auto _ : state) {
        std::ostringstream out, err;
        StorageCheckCommand::Environment env;
        env.home = "/usr";
        env.out = &out;
        env.err = &err;
        const auto cliStart = std::chrono::steady_clock::now();
        StorageCheckCommand::run({"/usr", "--top", "0"}, env);
        const double cli = std::chrono::duration<double>(std::chrono::steady_clock::now() - cliStart).count();

        SpaceMapServices services;
        services.access = [](const std::string&) { return FullDiskAccess::State::unknown; };
        SpaceMapModel model("/usr", ScanCache{.path = "/tmp/lumetry-bench-space-map.json"}, false, services);
        QElapsedTimer ticks;
        double longestPause = 0;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout,
                         [&] { longestPause = std::max(longestPause, static_cast<double>(ticks.restart())); });
        const auto start = std::chrono::steady_clock::now();
        ticks.start();
        timer.start();
        model.rescan();
        while (model.state().kind == SpaceMapModel::State::Kind::scanning) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const double screen = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        timer.stop();
        model.waitForSaves();
        state.counters["check_s"] = cli;
        state.counters["screen_s"] = screen;
        state.counters["ratio"] = screen / cli;
        state.counters["longest_pause_ms"] = longestPause;
        std::remove("/tmp/lumetry-bench-space-map.json");
    }
}
BENCHMARK(BM_ScanUsrScreenVsCheck)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace lumetry
