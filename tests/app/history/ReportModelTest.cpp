/*
 * Drives ReportModel against a scratch history with a clock the tests move by hand. A reload()
 * notes its time at once but its result arrives later, so a test calls settle() before it looks at
 * the report; revisionChanged() asks for a read too, subject to a one-minute limit. The last test
 * uses the sample model of ReportFixture, whose report is there as soon as reload() returns.
 */
#include "app/history/ReportModel.h"

#include "app/history/ReportFixture.h"
#include "store/SQLiteDatabase.h"
#include "tests/app/history/HistoryScratch.h"

#include <gtest/gtest.h>

namespace lumetry {
namespace {

// The history has to be started before the model is made from its recorder, and the model is let
// go in TearDown while the history still stands. The clock lambda looks up history.clock on each
// call, so setting that field moves the model's time.
class ReportModelTest : public ::testing::Test {
protected:
    test::ScratchHistory history;
    std::unique_ptr<ReportModel> model;

    void SetUp() override
    {
        history.start();
        model =
            std::make_unique<ReportModel>(history.recorder, Calendar::utc(), [this] { return Date{history.clock}; });
    }
    void TearDown() override { model.reset(); }
};

TEST_F(ReportModelTest, ReadsTheSeededTwoWeeks)
{
    model->reload();
    // The time is that of the request, not of the result: it is set while loaded() is still false.
    EXPECT_EQ(model->lastReload(), Date{test::seededNow});
    EXPECT_FALSE(model->loaded());
    history.settle();
    ASSERT_TRUE(model->loaded());
    ASSERT_TRUE(model->report());
    EXPECT_EQ(model->report()->week.recordedDays, 7);
    EXPECT_GE(model->report()->lastWeek.recordedDays, 3);
    EXPECT_TRUE(model->report()->canCompare());
    EXPECT_EQ(model->report()->today.recordedDays, 1);
}

TEST_F(ReportModelTest, EachReadTakesTheCalendarOfItsMoment)
{
    // The seeded days are UTC days; at the seeded moment Auckland is already a day on.
    Calendar calendar = Calendar::utc();
    // The calendar is given as a function that reads the local variable, so assigning to it later
    // changes what the next reload() takes for today.
    ReportModel following(
        history.recorder, [&] { return calendar; }, [this] { return Date{history.clock}; });
    following.reload();
    history.settle();
    ASSERT_TRUE(following.report());
    EXPECT_EQ(following.report()->today.recordedDays, 1);
    calendar = *Calendar::named("Pacific/Auckland");
    following.reload();
    history.settle();
    // At the seeded moment Auckland's date is one past the last seeded day, so its today has no
    // recorded day.
    EXPECT_EQ(following.report()->today.recordedDays, 0);
}

TEST_F(ReportModelTest, AFailedReadKeepsTheReportAndStillCountsForTheMinute)
{
    model->reload();
    history.settle();
    const auto report = model->report();
    // Dropping the table makes the model's next read fail. It goes through the recorder, ahead of
    // the read that revisionChanged() asks for below.
    history.recorder->read<int>(
        [](HistoryStore& store) {
            store.database().exec("DROP TABLE days");
            return 0;
        },
        [](HistoryResult<int>) {});
    // 61 seconds is past the minute, so the revision does start a read; lastReload() moves
    // although that read brings no new report.
    history.clock += 61;
    model->revisionChanged();
    EXPECT_EQ(model->lastReload(), Date{test::seededNow + 61});
    history.settle();
    EXPECT_EQ(model->report(), report);
}

TEST_F(ReportModelTest, NewRevisionsReadAtMostOnceAMinute)
{
    model->reload();
    for (double after : {10.0, 30.0, 59.0}) {
        history.clock = test::seededNow + after;
        model->revisionChanged();
        EXPECT_EQ(model->lastReload(), Date{test::seededNow}) << after;
    }
    // The limit includes its edge: 59 seconds after the last read is too early, exactly 60 is
    // enough.
    history.clock = test::seededNow + 60;
    model->revisionChanged();
    EXPECT_EQ(model->lastReload(), Date{test::seededNow + 60});
    history.settle();
}

TEST(ReportModelFixtureTest, ASampleReportComparesTheWeeks)
{
    const Calendar calendar = Calendar::utc();
    const Date now{1'710'460'800 + 36'000};  // 2024-03-15 10:00 UTC
    EXPECT_EQ(ReportFixture::days(now, calendar).size(), 70u);
    auto model = ReportFixture::model(now, calendar);
    model->reload();
    // The sample model leaves no read time: lastReload() gives the lowest double even after
    // reload().
    EXPECT_EQ(model->lastReload().secondsSince1970, std::numeric_limits<double>::lowest());
    ASSERT_TRUE(model->loaded());
    const HistoryReport& report = *model->report();
    // In seconds: memory's 15,960 is 4 h 26 min against 2 h 55 min the week before. CPU goes from
    // 0 to 32 min, and at() needs last week to have a CPU entry even at zero.
    EXPECT_DOUBLE_EQ(report.week.slow.at(Resource::memory).problem, 15'960);
    EXPECT_DOUBLE_EQ(report.lastWeek.slow.at(Resource::memory).problem, 10'500);
    EXPECT_DOUBLE_EQ(report.week.slow.at(Resource::cpu).problem, 1'920);
    EXPECT_DOUBLE_EQ(report.lastWeek.slow.at(Resource::cpu).problem, 0);
    EXPECT_EQ(report.today.recordedDays, 1);
    EXPECT_EQ(report.lastWeek.recordedDays, 7);
}

}  // namespace
}  // namespace lumetry
