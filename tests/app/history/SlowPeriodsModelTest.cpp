/*
 * Checks how recorded slow periods become table rows, and how SlowPeriodsModel takes a fresh set
 * of them while one is selected. SlowPeriodsModel::lines() words the periods for a given moment
 * and calendar, and update() matches the result to the present rows by key and signals the
 * difference. Time is passed in as an argument, so a later refresh is played by calling lines()
 * again with a later date.
 */
#include "app/history/SlowPeriodsModel.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

namespace lumetry {
namespace {

constexpr double periodNoon = 1'700'049'600;  // 2023-11-15 12:00 UTC
const Calendar periodUtc = Calendar::utc();

// Without an end the period is still open. The app's value is filled in only along with an app, so
// a row has both or neither.
EpisodeRow period(Resource resource, double start, std::optional<double> end, std::optional<std::string> top = {})
{
    return {.resource = resource,
            .start = Date{start},
            .end = end ? std::optional(Date{*end}) : std::nullopt,
            .peakText = "97%",
            .topApp = top,
            .topValue = top ? std::optional<std::string>("62%") : std::nullopt};
}

// What a refresh told the view.
struct Announced {
    int inserted = 0, removed = 0, moved = 0, reset = 0;
    std::vector<int> changed;
};

// Periods open, grow and close while the table is shown: each stays on its
// key, the one selected stays selected, and only what changed is announced.
TEST(SlowPeriodsModelTest, APeriodKeepsItsRowAndSelectionAsItGrowsAndCloses)
{
    SlowPeriodsModel model;
    // Open since ten minutes before noon, so its first wording lasts 10 min and the refresh a
    // minute later makes it 11. The CPU period has ended and reads the same at both moments.
    const EpisodeRow memory = period(Resource::memory, periodNoon - 600, std::nullopt, "Google Chrome");
    const EpisodeRow cpu = period(Resource::cpu, periodNoon - 7'200, periodNoon - 6'600, "python3.12");
    model.update(SlowPeriodsModel::lines({memory, cpu}, Date{periodNoon}, periodUtc));
    ASSERT_EQ(model.rowCount(), 2);

    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(0), QItemSelectionModel::ClearAndSelect);
    const QPersistentModelIndex held(model.index(0));
    Announced seen;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++seen.inserted; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++seen.removed; });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&] { ++seen.moved; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++seen.reset; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        for (int r = from.row(); r <= to.row(); ++r) seen.changed.push_back(r);
    });

    // A minute on: only the open period's length changes.
    model.update(SlowPeriodsModel::lines({memory, cpu}, Date{periodNoon + 60}, periodUtc));
    EXPECT_EQ(seen.changed, std::vector<int>{0});
    EXPECT_EQ(model.row(0).texts.lasted, "11 min");

    // It closes and a disk period opens above it.
    seen = {};
    EpisodeRow closed = memory;
    // The end is part of what changes on a row but not of its key: the closed period has to be
    // found again as the same row. It now lasts from 600 s before noon to 120 s after, 12 min,
    // whatever the time of the refresh.
    closed.end = Date{periodNoon + 120};
    const EpisodeRow disk = period(Resource::diskSpace, periodNoon + 100, std::nullopt);
    model.update(SlowPeriodsModel::lines({disk, closed, cpu}, Date{periodNoon + 180}, periodUtc));
    EXPECT_EQ(seen.inserted, 1);
    EXPECT_EQ(seen.removed + seen.moved + seen.reset, 0);
    // The disk period takes row 0, so the closed one is announced at its new row 1. The CPU period
    // also moved down, but its content is the same and it isn't announced.
    EXPECT_EQ(seen.changed, std::vector<int>{1});
    ASSERT_TRUE(held.isValid());
    EXPECT_EQ(held.row(), 1);
    EXPECT_FALSE(model.row(1).texts.stillHappening);
    EXPECT_EQ(selection.currentIndex().row(), 1);
    // The row inserted above must not join the selection, so its size is checked as well as its
    // place.
    ASSERT_EQ(selection.selectedIndexes().size(), 1);
    EXPECT_EQ(selection.selectedIndexes()[0].row(), 1);

    // Read again unchanged: nothing to announce.
    seen = {};
    model.update(SlowPeriodsModel::lines({disk, closed, cpu}, Date{periodNoon + 180}, periodUtc));
    EXPECT_TRUE(seen.changed.empty());
    EXPECT_EQ(seen.inserted + seen.removed + seen.moved + seen.reset, 0);
}

TEST(SlowPeriodsModelTest, RowsSayTheirPeriodForChecksScreenReadersAndTooltips)
{
    const std::string longName = "A Build Tool With A Rather Long Name That The Column Cuts";
    // Starts are offsets from noon: 660 s before is 11:49, 7,200 s before is 10:00. The CPU period
    // ends 6,720 s before noon, at 10:08, and so lasts 480 s or 8 min.
    const std::vector<SlowLine> lines =
        SlowPeriodsModel::lines({period(Resource::memory, periodNoon - 660, std::nullopt, longName),
                                 period(Resource::cpu, periodNoon - 7'200, periodNoon - 6'720)},
                                Date{periodNoon}, periodUtc);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].key, lines[1].key);
    // The flag decides whether the peak is part of the line; the other columns stay as they are. A
    // period without a top app says "No single app" instead of leaving a gap.
    EXPECT_EQ(lines[1].lineText(true), "CPU | Today, 10:00 – 10:08 am | 8 min | 97% busy | No single app");
    EXPECT_EQ(lines[1].lineText(false), "CPU | Today, 10:00 – 10:08 am | 8 min | No single app");
    // The words after the peak depend on the resource: 97% is "spilled to disk" for memory and
    // "busy" for CPU.
    EXPECT_EQ(lines[0].spoken(),
              "Memory, Today, 11:49 am – now, still happening, lasted 11 min, at its worst 97% spilled to disk, "
              "top app " +
                  longName + " 62%");

    SlowPeriodsModel model;
    model.update(lines);
    // The tooltip gives the app's full name, which the column may cut. With no app the model
    // returns an invalid QVariant, so the view shows no tooltip.
    EXPECT_EQ(model.data(model.index(0), Qt::ToolTipRole).toString().toStdString(), longName);
    EXPECT_FALSE(model.data(model.index(1), Qt::ToolTipRole).isValid());
    EXPECT_TRUE(model.flags(model.index(1)) & Qt::ItemIsSelectable);
    EXPECT_EQ(model.data(model.index(1), Qt::AccessibleTextRole).toString().toStdString(), lines[1].spoken());
}

}  // namespace
}  // namespace lumetry
