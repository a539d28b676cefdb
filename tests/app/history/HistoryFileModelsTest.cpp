/*
 * Runs the history models on a scratch recorder whose answers wait until the test settles them,
 * checking that the memory pick needs loaded episodes and that one start() call sets off the day,
 * week and report reads.
 */
#include "app/history/HistoryFileModels.h"

#include "tests/app/history/HistoryScratch.h"

#include <gtest/gtest.h>

namespace lumetry {
namespace {

TEST(HistoryFileModelsTest, PicksTwoMinutesIntoTheLatestMemorySlowPeriod)
{
    test::ScratchHistory history;
    history.start();
    HistoryModel model(history.recorder, [&] { return Date{history.clock}; });
    HistoryFileModels::pickMemoryMoment(model);  // nothing read yet: nothing picked
    EXPECT_FALSE(model.moment());

    model.reload();
    history.settle();
    Date latest{0};
    for (const EpisodeRow& e : model.episodes())
        if (e.resource == Resource::memory && e.start > latest) latest = e.start;
    // If no memory episode was found, latest is still 0, and stopping here keeps the pick from
    // being compared with a meaningless 120.
    ASSERT_GT(latest.secondsSince1970, 0);
    HistoryFileModels::pickMemoryMoment(model);
    EXPECT_EQ(model.moment(), latest + 120);
    // The pick queues its own read of that minute's apps, so appsRead() needs this second settle.
    history.settle();
    ASSERT_TRUE(model.appsRead());
    EXPECT_FALSE(model.apps().empty());
}

TEST(HistoryFileModelsTest, StartsTheDayWeekAndReportReads)
{
    test::ScratchHistory history;
    history.start();
    HistoryFileModels models(history.recorder, Calendar::utc(), [&] { return Date{history.clock}; });
    models.start();
    history.settle();
    EXPECT_EQ(models.day().range(), HistoryRange::day);
    EXPECT_EQ(models.week().range(), HistoryRange::week);
    EXPECT_EQ(models.day().phase(), HistoryModel::Phase::ready);
    EXPECT_EQ(models.week().phase(), HistoryModel::Phase::ready);
    EXPECT_FALSE(models.week().points().empty());
    EXPECT_TRUE(models.report().loaded());
}

}  // namespace
}  // namespace lumetry
