// The delete tray opening on a long list: 1,000 items put on the delete list
// (as the rebuild section's "Add all" can), timed from the tray being asked to
// show the list to its first paint, offscreen, at the space map's width.
#include <QCoreApplication>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <string>

#include "app/space/RemovalModel.h"
#include "app/space/RemoveTray.h"

namespace lumetry {
namespace {

constexpr int itemCount = 1'000;

// Files and folders of varied sizes and name lengths in a few folders of the home.
std::vector<SizeNode> items()
{
    std::vector<SizeNode> nodes;
    const char* folders[] = {"Downloads", "work/site/node_modules", "Movies/holiday 2025", ".cache/thumbnails"};
    for (int i = 0; i < itemCount; ++i) {
        const std::string name = "item-" + std::to_string(i) + (i % 3 ? ".bin" : "-with-a-longer-name.tar.gz");
        const std::string path = std::string("/home/me/") + folders[i % 4] + "/" + name;
        nodes.push_back(SizeNode{.name = name,
                                 .path = path,
                                 .bytes = 1'000'000 + static_cast<std::uint64_t>(i) * 7'919'993,
                                 .isDirectory = i % 5 == 0});
    }
    return nodes;
}

void BM_OpenTrayWith1000Items(benchmark::State& state)
{
    RemovalModel removal("/home/me", {}, false, [](const std::vector<std::string>&) {});
    removal.setAppNameLookup([](const std::string&) { return std::nullopt; });
    // The tray at the foot of the space map, as the screen places it.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    auto* tray = new RemoveTray(removal, &window);
    column->addWidget(tray);
    window.resize(1180, 726);
    window.show();
    QCoreApplication::processEvents();
    const std::vector<SizeNode> nodes = items();
    for (auto _ : state) {
        state.PauseTiming();
        removal.clearList();
        tray->refresh();
        QCoreApplication::processEvents();
        for (const SizeNode& node : nodes) removal.add(node);
        state.ResumeTiming();

        tray->refresh();  // what the list's change asks of the tray
        column->activate();
        QImage image(tray->size(), QImage::Format_ARGB32_Premultiplied);
        tray->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    if (removal.selection().count() != itemCount) state.SkipWithError("items were refused");
    state.counters["items"] = static_cast<double>(removal.selection().count());
    state.counters["tray_h"] = tray->height();
}
BENCHMARK(BM_OpenTrayWith1000Items)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumetry
