// Choosing History in a window just started on a 30-day history file, offscreen,
// through the application's own start-up: from the choice to the first paint
// of the 24-hour chart with the day's readings, the first time (right after the
// window's first paint, while the history's opening work may still be queued)
// and again after another section was shown. One run per process, as each
// first time happens once; bench/history-open.sh runs it in rounds.
//
// The history file is the sample day's shape replayed over 30 days and then
// pruned as a running recorder keeps it (samples a day, minutes 30 days); it is
// made once in the bench scratch folder (about half a minute) and copied for each run.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "app/entry/Application.h"
#include "app/history/HistoryChart.h"
#include "app/history/HistoryModel.h"
#include "app/history/HistoryScreenModels.h"
#include "app/live/SampleHistory.h"
#include "app/section/HistoryFeed.h"
#include "app/shell/MainWindow.h"
#include "bench/StoreBenchScratch.h"
#include "bench/app/AppLaunch.h"
#include "core/history/Retention.h"
#include "probe/WallClock.h"
#include "store/HistoryStore.h"
#include "store/LocalCalendar.h"
#include "store/SQLiteDatabase.h"

namespace lumetry {
namespace {

// The 30-day file, remade when missing or more than an hour old (its last
// day would no longer fill the 24-hour range).
std::string thirtyDays()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumetry-bench";
    const std::string path = (dir / "history-30-days.sqlite").string();
    const QFileInfo info(QString::fromStdString(path));
    if (info.exists() && info.lastModified().secsTo(QDateTime::currentDateTime()) < 3'600) return path;
    const std::string making = bench::scratchDatabase("history-30-days-making.sqlite");
    {
        HistoryStore store(making);
        const Calendar calendar = LocalCalendar::current();
        const double now = std::floor(WallClock::now().secondsSince1970);
        for (int day = 29; day >= 0; --day) {
            const Date start{now - 86'395.0 - day * 86'400.0};
            store.database().transaction([&] { SampleHistory::record(store, start, calendar); });
        }
        store.prune(Date{now}, Retention::defaultDays);
        store.database().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::filesystem::rename(making, path);
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(making + suffix);
    return path;
}

// Notes the first paint of a history chart once the model has its data.
class ChartPainted : public QObject {
public:
    HistoryModel* model = nullptr;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && qobject_cast<HistoryChart*>(watched) && model &&
            model->phase() == HistoryModel::Phase::ready && !model->points().empty())
            painted = true;
        return false;
    }
};

// One choice of History: milliseconds until its chart is painted with data.
double chooseHistory(MainWindow& window, ChartPainted& probe, double& readyMs)
{
    probe.painted = false;
    QElapsedTimer timer;
    timer.start();
    window.setSection(AppSection::history);
    readyMs = -1;
    bench::waitUntil([&] {
        if (readyMs < 0 && probe.model && probe.model->phase() == HistoryModel::Phase::ready)
            readyMs = timer.nsecsElapsed() / 1e6;
        return probe.painted;
    });
    return probe.painted ? timer.nsecsElapsed() / 1e6 : -1;
}

void BM_OpenHistoryOn30Days(benchmark::State& state)
{
    const std::string source = thirtyDays();
    const bench::ScratchHome scratch;
    const std::string file = (scratch.path() + "/history.sqlite").toStdString();
    std::filesystem::copy_file(source, file);

    for (auto _ : state) {
        Application app({"lumetry", "--history-db", file});
        bench::FirstPaint first;
        qApp->installEventFilter(&first);
        app.start();
        if (!bench::waitUntil([&] { return first.painted; })) state.SkipWithError("no window");
        qApp->removeEventFilter(&first);
        MainWindow* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<MainWindow*>(w)) window = m;
        if (!window) {
            state.SkipWithError("no main window");
            break;
        }
        ChartPainted probe;
        probe.model = &HistoryScreenModels::of(*window->context().history).history();
        qApp->installEventFilter(&probe);
        double firstReady = 0;
        const double firstMs = chooseHistory(*window, probe, firstReady);
        if (firstMs < 0) state.SkipWithError("History never painted its chart");

        window->setSection(AppSection::monitor);
        bench::waitUntil([] { return false; }, 300);
        double againReady = 0;
        const double againMs = chooseHistory(*window, probe, againReady);
        qApp->removeEventFilter(&probe);

        state.counters["first_painted_ms"] = firstMs;
        state.counters["first_read_ms"] = firstReady;
        state.counters["again_painted_ms"] = againMs;
        state.counters["again_read_ms"] = againReady;
        state.counters["points"] = static_cast<double>(probe.model ? probe.model->points().size() : 0);
    }
}
BENCHMARK(BM_OpenHistoryOn30Days)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumetry
