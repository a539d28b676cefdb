// The Monitor list and the tray panel on the main thread, offscreen.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

#include "app/kit/Theme.h"
#include "app/live/LiveModel.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/MenuBarPanel.h"
#include "app/monitor/MonitorFixture.h"
#include "app/monitor/MonitorListModel.h"
#include "app/monitor/MonitorListView.h"
#include "core/health/AppCategory.h"

using namespace lumetry;

namespace {

// 350 apps of 600 processes across every category, as a busy desktop has.
Snapshot busyDesktop(int round)
{
    Snapshot s;
    // Rounds are stamped 2 seconds apart: round 3 reads 1,800,000,006.
    s.timestamp = Date{1'800'000'000.0 + 2.0 * round};
    s.cpu.coreCount = 8;
    s.memory.totalBytes = 32ull << 30;
    s.systemRemainderBytes = 1ull << 30;
    const auto& categories = allCases<AppCategory>;
    int pid = 1000;
    for (int i = 0; i < 350; ++i) {
        AppUsage a;
        a.id = "proc:app" + std::to_string(i);
        a.name = "app" + std::to_string(i);
        a.detail = "/usr/bin/app" + std::to_string(i) + " --flag";
        a.category = categories[std::size_t(i) % categories.size()];
        // The first 300 apps have one process and the last 50 have six: 300 + 300 = 600. Pids
        // restart at 1000 on each call, so an app keeps its pids from round to round.
        a.processCount = i < 300 ? 1 : 6;
        for (int k = 0; k < a.processCount; ++k) a.pids.push_back(pid++);
        // Every reading moves memory and CPU a little, so rows change and reorder.
        a.footprintBytes = (std::uint64_t(20 + (i * 7919 + round * 104729) % 900)) << 20;
        // Wraps within 0.00 to 0.99: app 3 has 0.93 in round 0, then (93 + 17) % 100 gives 0.10 in
        // round 1.
        a.cpuCores = double((i * 31 + round * 17) % 100) / 100.0;
        a.workingDirectory = "/home/me/code/p" + std::to_string(i % 20);
        s.apps.push_back(std::move(a));
    }
    return s;
}

void BM_MonitorRefresh(benchmark::State& state)
{
    // Needs a live QApplication, since qApp is dereferenced here.
    Theme::install(*qApp);
    AppQuitter quitter;
    MonitorListModel model;
    MonitorListView view(model, quitter);
    view.resize(900, 560);
    view.show();
    QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<Snapshot> readings;
    // Built ahead of the loop, so making snapshots isn't timed.
    for (int r = 0; r < 16; ++r) readings.push_back(busyDesktop(r));
    int round = 0, processes = 0;
    for (const AppUsage& a : readings[0].apps) processes += a.processCount;
    for (auto _ : state) {
        // After round 15 comes round 0 again, so the timestamp steps back 30 seconds there.
        const Snapshot& s = readings[std::size_t(round++ % 16)];
        // The pointer stays valid because readings no longer grows. The selected id is in every
        // round, as ids depend only on the app's index.
        model.update({.snapshot = &s, .selection = "proc:app10", .home = "/home/me"});
        // Lays the rows out at once; no event loop runs here to do a delayed layout.
        view.doItemsLayout();
        QPainter p(&canvas);
        view.viewport()->render(&p);
    }
    state.counters["apps"] = 350;
    state.counters["processes"] = processes;
}
BENCHMARK(BM_MonitorRefresh)->Unit(benchmark::kMillisecond);

void BM_PanelFirstPaint(benchmark::State& state)
{
    Theme::install(*qApp);
    const std::unique_ptr<LiveModel> live = MonitorFixture::model(Date{1'800'000'000.0});
    AppQuitter quitter;
    for (auto _ : state) {
        // A new panel each pass, so no pass repaints one already shown.
        auto panel = std::make_unique<MenuBarPanel>(*live, quitter, MenuBarPanel::Options{});
        panel->popUp(QRect(1000, 0, 22, 22));
        // grab() renders the panel directly, without waiting for a paint event.
        const QImage first = panel->grab().toImage();
        benchmark::DoNotOptimize(first.constBits());
        // Destroying the panel is kept out of the measured time.
        state.PauseTiming();
        panel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PanelFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
