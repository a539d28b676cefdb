/*
 * Checks how AlertsModel lists stored alerts, keeps the unread marks of a visit and marks alerts
 * read in the store. The fixture starts a seeded scratch history and builds the model on its
 * recorder. Reads are answered later, so a test calls the model, lets the history settle and then
 * looks at the rows; what it checks before settling is what must change at once. Helpers add
 * alerts and count the unread ones directly in the store. The last test uses a sample model with
 * no fixture.
 */
#include "app/history/AlertsModel.h"

#include "app/history/AlertsFixture.h"
#include "store/SQLiteDatabase.h"
#include "tests/app/history/HistoryScratch.h"

#include <gtest/gtest.h>

namespace lumetry {
namespace {

class AlertsModelTest : public ::testing::Test {
protected:
    test::ScratchHistory history;
    std::unique_ptr<AlertsModel> model;

    void SetUp() override
    {
        // The model takes the recorder, so the history has to be started first.
        history.start();
        model = std::make_unique<AlertsModel>(history.recorder);
    }
    void TearDown() override { model.reset(); }

    // Adds an unread alert `at` seconds after the seeded day's end.
    void addAlert(double at)
    {
        // The read call serves as a way to reach the database, and its 0 is a dummy result.
        // Nothing waits here, so the caller settles the history when it needs the row.
        history.recorder->read<int>(
            [at](HistoryStore& store) {
                store.database().exec("INSERT INTO alerts (time, started, resource, message) VALUES (" +
                                      std::to_string(test::seededNow + at) + ", " +
                                      std::to_string(test::seededNow + at - 120) +
                                      ", 'cpu', 'Your Mac is slow because the CPU is maxed out')");
                return 0;
            },
            [](HistoryResult<int>) {});
    }
    std::int64_t storedUnread()
    {
        // Stays at -1 if no answer arrives, which can't be mistaken for a count of zero.
        std::int64_t count = -1;
        history.recorder->read<std::int64_t>([](HistoryStore& store) { return store.unreadAlertCount(); },
                                             [&](HistoryResult<std::int64_t> r) { count = r.value(); });
        // The callback writes to a local variable, so the answer must arrive before this method
        // returns.
        history.settle();
        return count;
    }
};

TEST_F(AlertsModelTest, AVisitKeepsItsUnreadMarksWhileTheStoreAndCountAreMarkedRead)
{
    ASSERT_GE(history.recorder->unreadAlerts(), 1);
    model->open(true);
    EXPECT_EQ(history.recorder->unreadAlerts(), 0);  // at once, before any answer
    EXPECT_FALSE(model->loaded());
    history.settle();

    ASSERT_TRUE(model->loaded());
    ASSERT_FALSE(model->rows().empty());
    for (const AlertRow& row : model->rows()) EXPECT_TRUE(model->isUnread(row));
    EXPECT_EQ(storedUnread(), 0);

    // A new alert during the visit joins the marks; the earlier ones keep theirs.
    addAlert(60);
    model->unreadChanged(0, true);  // a drop to zero reads nothing
    history.settle();
    // Taken after the drop to zero: had that call read the list, the new alert would already be
    // counted and the growth by one below would fail.
    const auto before = model->rows().size();
    model->unreadChanged(1, true);
    history.settle();
    ASSERT_EQ(model->rows().size(), before + 1);
    for (const AlertRow& row : model->rows()) EXPECT_TRUE(model->isUnread(row));

    // The next visit forgets them.
    model->open(true);
    // Checked before and after settling, because the alert that arrived during the last visit was
    // marked read and must not come back as unread.
    EXPECT_TRUE(model->unreadAtOpen().empty());
    history.settle();
    EXPECT_TRUE(model->unreadAtOpen().empty());
    EXPECT_EQ(model->rows().size(), before + 1);  // the list itself stays
}

TEST_F(AlertsModelTest, OnlyTheNewest300AreListedNewestFirst)
{
    // Offsets 0 to 309 make ten alerts more than the list holds, and the one at 309 has to come
    // first.
    for (int i = 0; i < 310; ++i) addAlert(i);
    model->open(false);
    history.settle();
    ASSERT_EQ(model->rows().size(), 300u);
    EXPECT_EQ(model->rows().front().time, Date{test::seededNow + 309});
    EXPECT_GT(storedUnread(), 0);  // not marked without marksRead
}

TEST_F(AlertsModelTest, AFailedFirstReadLeavesItUnloaded)
{
    // Queued before the model opens, so that the model's own read meets a missing table.
    history.recorder->read<int>(
        [](HistoryStore& store) {
            store.database().exec("DROP TABLE alerts");
            return 0;
        },
        [](HistoryResult<int>) {});
    model->open(true);
    history.settle();
    // Not loaded is a state of its own, so a failed read isn't shown as an empty list.
    EXPECT_FALSE(model->loaded());
    EXPECT_TRUE(model->rows().empty());
}

TEST(AlertsModelFixtureTest, ASampleModelKeepsItsRowsAndMarks)
{
    auto model = AlertsFixture::model(Date{test::seededNow});
    model->open(true);
    model->refresh(true);
    EXPECT_TRUE(model->loaded());
    ASSERT_EQ(model->rows().size(), 7u);
    EXPECT_EQ(model->unreadAtOpen(), (std::set<std::int64_t>{1, 2}));
    EXPECT_FALSE(model->rows()[0].cleared);
    EXPECT_FALSE(model->rows()[3].cause);
    // The alert was raised 120 seconds after it started and cleared 480 seconds after the start,
    // at 11,160 seconds before now.
    EXPECT_EQ(model->rows()[1].time, Date{test::seededNow - 11'520});
    EXPECT_EQ(model->rows()[1].started, Date{test::seededNow - 11'640});
    EXPECT_EQ(model->rows()[1].cleared, Date{test::seededNow - 11'640 + 480});
    AlertRow unstored = model->rows()[0];
    // Marks are matched by stored id, so a row without one can't be unread.
    unstored.id.reset();
    EXPECT_FALSE(model->isUnread(unstored));
}

}  // namespace
}  // namespace lumetry
