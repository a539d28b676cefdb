/*
 * Drives the history model through reloads, range changes, picks and new revisions, with a clock
 * and an answer queue that the test controls. A request goes to the recorder, its answer waits in
 * the queue, and runOne() or settle() delivers it to the model. Requests made before an answer
 * arrives make it stale, and much of the testing is about dropping such answers while the old data
 * stays on show. The generation count tells whether a reload was started, even before it is
 * answered. The last tests use a sample model without a recorder and a history without rows.
 */
#include "app/history/HistoryModel.h"

#include "app/history/HistoryFixture.h"
#include "store/SQLiteDatabase.h"
#include "tests/app/history/HistoryScratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace lumetry {
namespace {

class HistoryModelTest : public ::testing::Test {
protected:
    test::ScratchHistory history;
    std::unique_ptr<HistoryModel> model;

    void SetUp() override
    {
        history.start();
        model = std::make_unique<HistoryModel>(history.recorder, [this] { return Date{history.clock}; });
    }
    // The model goes first because its clock callback reads history.clock through this fixture.
    void TearDown() override { model.reset(); }

    // True if a cell with a health reading overlaps the span from `from` to `to`. Both comparisons
    // are strict, so a cell that merely touches an edge doesn't count.
    bool anyHealth(const std::vector<StripCell>& cells, Date from, Date to)
    {
        return std::any_of(cells.begin(), cells.end(),
                           [&](const StripCell& c) { return c.health && c.end > from && c.start < to; });
    }
};

TEST_F(HistoryModelTest, ReloadShowsTheSeededDayWithItsGapAndMemorySlowPeriod)
{
    EXPECT_EQ(model->phase(), HistoryModel::Phase::reading);
    model->reload();
    EXPECT_EQ(model->phase(), HistoryModel::Phase::reading);  // never answered in place
    history.settle();

    ASSERT_EQ(model->phase(), HistoryModel::Phase::ready);
    EXPECT_EQ(model->end(), Date{test::seededNow});
    EXPECT_FALSE(model->points().empty());
    ASSERT_EQ(model->strips().size(), 5u);
    // 86,400 s over 288 cells is 300 s a cell.
    for (const auto& [resource, cells] : model->strips()) EXPECT_EQ(cells.size(), 288u);
    EXPECT_EQ(model->series().size(), 288u);

    // The seeded gap has no readings; the time around it has.
    const Date gapStart{test::seededStart + 40'000}, gapEnd{test::seededStart + 42'705};
    const auto& memory = model->strips().at(Resource::memory);
    // Trimming one cell's width from each side leaves out the cells that straddle the gap's edges,
    // which can hold readings from outside it.
    EXPECT_FALSE(anyHealth(memory, gapStart + 300, gapEnd - 300));
    EXPECT_TRUE(anyHealth(memory, gapStart - 3'600, gapStart));

    const auto& episodes = model->episodes();
    EXPECT_TRUE(std::any_of(episodes.begin(), episodes.end(), [](const EpisodeRow& e) {
        return e.resource == Resource::memory && e.start > Date{test::seededMemoryPeak - 600} &&
               e.start < Date{test::seededMemoryPeak + 600};
    }));
    EXPECT_TRUE(
        std::any_of(memory.begin(), memory.end(), [](const StripCell& c) { return c.health == Health::problem; }));
}

TEST_F(HistoryModelTest, OnlyTheLatestReloadIsApplied)
{
    model->reload();
    // Moving the clock gives the two reloads different ends, so the end shown at last tells which
    // answer was applied.
    history.clock += 30;
    model->reload();
    // The first answer arrives and is dropped.
    ASSERT_TRUE(history.main.runOne());
    EXPECT_EQ(model->phase(), HistoryModel::Phase::reading);
    ASSERT_TRUE(history.main.runOne());
    EXPECT_EQ(model->phase(), HistoryModel::Phase::ready);
    EXPECT_EQ(model->end(), Date{test::seededNow + 30});
}

TEST_F(HistoryModelTest, AFailedLatestReloadKeepsWhatWasShownAndDropsTheOlderSuccess)
{
    model->reload();
    history.settle();
    const auto shownPoints = model->points().size();
    const Date shownEnd = model->end();

    history.clock += 100;
    // A real change of range starts a reload by itself, so no reload() call is needed here.
    model->setRange(HistoryRange::hour);  // an older reload that succeeds
    // Queued between the two reloads, this drop leaves the table intact for the first one and
    // missing for the second.
    history.recorder->read<int>(
        [](HistoryStore& store) {
            store.database().exec("DROP TABLE samples");
            return 0;
        },
        [](HistoryResult<int>) {});
    model->reload();  // the latest, which fails
    history.settle();

    EXPECT_EQ(model->points().size(), shownPoints);
    EXPECT_EQ(model->end(), shownEnd);
    // The range is already an hour, but the strips change shape only with an applied answer, and
    // neither answer was applied.
    EXPECT_EQ(model->strips().at(Resource::cpu).size(), 288u);  // still shaped for the day
}

TEST_F(HistoryModelTest, RangeChangesClearTheMomentAndKeepTheOldDataUntilAnswered)
{
    model->reload();
    history.settle();
    model->select(Date{test::seededMemoryPeak + 120});
    history.settle();
    const int generation = model->generation();

    model->setRange(HistoryRange::day);  // the same range: nothing at all
    EXPECT_EQ(model->generation(), generation);
    EXPECT_TRUE(model->moment().has_value());

    model->setRange(HistoryRange::week);
    // The count rises at once, before any answer, and the moment and its apps are cleared in the
    // same call. The strips and the ready phase stay, so the old day remains visible while the
    // week is read.
    EXPECT_EQ(model->generation(), generation + 1);
    EXPECT_FALSE(model->moment());
    EXPECT_TRUE(model->apps().empty());
    EXPECT_FALSE(model->appsRead());
    EXPECT_EQ(model->strips().at(Resource::memory).size(), 288u);
    EXPECT_EQ(model->phase(), HistoryModel::Phase::ready);
    history.settle();
    // A week is 604,800 s, and 336 cells make that 1,800 s, or half an hour, each.
    EXPECT_EQ(model->strips().at(Resource::memory).size(), 336u);
}

TEST_F(HistoryModelTest, PickingReadsThatMinutesBusiestAppsAndDropsLateAnswers)
{
    model->reload();
    history.settle();

    // Two quick picks: the first one's answer is dropped.
    model->select(Date{test::seededStart + 100});
    const Date second{test::seededMemoryPeak + 120};
    model->select(second);
    ASSERT_TRUE(history.main.runOne());
    EXPECT_FALSE(model->appsRead());
    EXPECT_TRUE(model->apps().empty());
    ASSERT_TRUE(history.main.runOne());
    EXPECT_TRUE(model->appsRead());
    ASSERT_FALSE(model->apps().empty());
    // Apps are stored by whole minute: the pick at 1,699,988,725 belongs to the minute starting at
    // 1,699,988,700, 25 s earlier.
    const Date minute{std::floor(second.secondsSince1970 / 60) * 60};
    for (const MinuteAppRow& row : model->apps()) EXPECT_EQ(row.minute, minute);
    EXPECT_EQ(model->apps().front().rank, AppRank::memory);
    EXPECT_TRUE(model->momentHasReadings());

    // An answer after the range has changed is dropped too.
    model->select(second);
    // The pick's answer is still waiting when the range changes, so settling delivers it to a
    // model that no longer has a moment.
    model->setRange(HistoryRange::hour);
    history.settle();
    EXPECT_FALSE(model->moment());
    EXPECT_TRUE(model->apps().empty());
    EXPECT_FALSE(model->appsRead());
}

TEST_F(HistoryModelTest, PicksAreClampedAndMomentsMapOntoTheGrid)
{
    model->reload();
    history.settle();
    const Date end = model->end();
    const Date start = end - 86'400;
    struct Case {
        double fraction;
        Date moment;
    };
    // Fractions outside 0 to 1 land on the nearer end, and 0.5 gives 43,200 s into the day. NaN
    // compares false with everything, so it needs a defined result of its own: the start.
    for (const Case& c : {Case{-0.3, start}, Case{1.7, end}, Case{0.5, start + 43'200},
                          Case{std::numeric_limits<double>::quiet_NaN(), start}}) {
        model->pick(c.fraction);
        EXPECT_EQ(model->moment(), c.moment) << c.fraction;
    }

    model->select(start);
    EXPECT_EQ(model->momentFraction(), 0.0);
    EXPECT_EQ(model->momentCell(Resource::memory)->start, start);
    model->select(end);
    EXPECT_EQ(model->momentFraction(), 1.0);
    // The end itself belongs to the last cell. Plain division would give index 288, one past the
    // last valid index of 287.
    EXPECT_EQ(model->momentCell(Resource::memory)->end, end);

    // Far outside the range: no fraction, and the nearest cell, never a wild index.
    for (double far : {-1e300, 1e300}) {
        model->select(Date{far});
        EXPECT_FALSE(model->momentFraction());
        ASSERT_TRUE(model->momentCell(Resource::heat));
    }
    model->select(Date{-1e300});
    EXPECT_EQ(model->momentCell(Resource::heat)->start, start);

    // A moment in the seeded gap has no readings.
    model->select(Date{test::seededStart + 41'000});
    // 41,000 s lies inside the seeded gap, which runs from 40,000 to 42,705 s after the start.
    EXPECT_FALSE(model->momentHasReadings());
}

TEST_F(HistoryModelTest, ChangingTheResourceReshapesWithoutReading)
{
    model->reload();
    history.settle();
    const int generation = model->generation();
    // Taken by value, so it still holds the memory series after setResource() has reshaped the
    // model's own.
    const auto memorySeries = model->series();
    model->setResource(Resource::cpu);
    EXPECT_EQ(model->generation(), generation);
    EXPECT_NE(model->series(), memorySeries);
    const auto& series = model->series();
    // The loop below skips buckets without an average, so it would pass on an empty series if this
    // didn't require at least one.
    ASSERT_TRUE(std::any_of(series.begin(), series.end(), [](const ChartBucket& b) { return b.avg.has_value(); }));
    for (const ChartBucket& b : series) {
        if (b.avg) {
            EXPECT_LE(*b.avg, 1.0);  // CPU busy is a share of all cores
        }
    }
}

TEST_F(HistoryModelTest, NewRevisionsReloadOnlyAfterTheRangesWait)
{
    struct Case {
        HistoryRange range;
        double after;
        bool reloads;
    };
    // The pairs bracket each wait: a day holds back at 4 s and reloads at 6, a week holds back at
    // 30 s and reloads at 60. An hour reloads at 5 s, and a month still holds back at 59.
    for (const Case& c : {Case{HistoryRange::day, 4, false}, Case{HistoryRange::day, 6, true},
                          Case{HistoryRange::hour, 5, true}, Case{HistoryRange::week, 30, false},
                          Case{HistoryRange::month, 59, false}, Case{HistoryRange::week, 60, true}}) {
        model->setRange(c.range);
        // setRange() does nothing when the range is unchanged, as in the second case, so this
        // explicit reload restarts the wait from the current clock each time.
        model->reload();
        history.settle();
        const int generation = model->generation();
        history.clock += c.after;
        model->revisionChanged();
        EXPECT_EQ(model->generation(), generation + (c.reloads ? 1 : 0)) << rawValue(c.range) << " after " << c.after;
        history.settle();
    }
}

TEST_F(HistoryModelTest, TheFirstRevisionReloadsAModelThatNeverRead)
{
    // The clock hasn't moved since the model was made, so the wait applies only once something has
    // been read.
    model->revisionChanged();
    EXPECT_EQ(model->generation(), 1);
}

TEST(HistoryModelFixtureTest, ASampleModelNeverReads)
{
    auto model = HistoryFixture::model(Date{test::seededNow});
    EXPECT_FALSE(model->hasRecorder());
    EXPECT_EQ(model->phase(), HistoryModel::Phase::ready);
    EXPECT_TRUE(model->appsRead());
    const auto points = model->points();
    model->reload();
    model->revisionChanged();
    // With no recorder, neither call counts as a reload, and the sample points stay as they were.
    EXPECT_EQ(model->generation(), 0);
    EXPECT_EQ(model->points(), points);
    model->select(model->end() - 60);
    // A new pick clears the sample's apps at once, and with no recorder nothing arrives to replace
    // them.
    EXPECT_TRUE(model->apps().empty());
    EXPECT_FALSE(model->appsRead());
    model->setRange(HistoryRange::week);
    EXPECT_FALSE(model->moment());
    EXPECT_EQ(model->strips().at(Resource::memory).size(), 288u);  // not reshaped
}

TEST(HistoryModelEmptyTest, NoPointsMeansNoHealthAnywhere)
{
    // Passing false skips the copy of the seeded file, so the recorder opens a path where no
    // history exists yet.
    test::ScratchHistory history(false);
    history.start();
    HistoryModel model(history.recorder, [&] { return Date{history.clock}; });
    model.reload();
    history.settle();
    EXPECT_EQ(model.phase(), HistoryModel::Phase::ready);
    for (const auto& [resource, cells] : model.strips())
        for (const StripCell& cell : cells) EXPECT_FALSE(cell.health);
    for (const ChartBucket& b : model.series()) EXPECT_FALSE(b.avg);
    model.select(model.end() - 100);
    EXPECT_FALSE(model.momentHasReadings());
}

}  // namespace
}  // namespace lumetry
