/*
 * Checks that the monitor list is built as grouped rows and that the model moves from one reading
 * to the next without a reset. The static rows(in) turns a snapshot, verdict, selection, sort and
 * search into a plain list, and the model's update(in) must reach that same list through Qt's
 * insert, remove, move and change signals. The tests use the static result as the reference and
 * watch signals and persistent indexes for the rest. An Input holds pointers to the snapshot and
 * verdict, so those must outlive it.
 */
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

#include <random>

#include "app/monitor/MonitorListModel.h"

using namespace lumetry;

namespace {

// Name and id are the same text, so a row's key is "app:" plus the name. Memory is given in units
// of 2^20 bytes: 1200 becomes 1200 << 20, about 1.17 GB, which the list shows as "1.2 GB".
AppUsage app(std::string id, AppCategory category, std::uint64_t mb, double cores = 0)
{
    return AppUsage{.id = id,
                    .name = id,
                    .detail = id + " detail",
                    .category = category,
                    .processCount = 1,
                    .footprintBytes = mb << 20,
                    .cpuCores = cores,
                    .pids = {1000}};
}

// Comparing keys alone pins order and grouping in one assertion, whatever the rows' texts say.
std::vector<std::string> keys(const std::vector<MonitorRow>& rows)
{
    std::vector<std::string> k;
    for (const MonitorRow& r : rows) k.push_back(r.key);
    return k;
}

}  // namespace

// One input is changed step by step, so each later block depends on the sort and search left by
// the one before it.
TEST(MonitorListModelTest, RowsFollowTheGroupsThenTheRemainder)
{
    Snapshot s;
    s.cpu.coreCount = 4;
    s.systemRemainderBytes = 2ull << 30;
    // By memory both groups total 1200 MB (900 + 300 against 1200), so the expected order can't be
    // put down to the totals alone. By CPU the browsers lead clearly, with 3.0 cores against 0.5.
    s.apps = {app("firefox", AppCategory::browsers, 900, 1.0), app("code", AppCategory::developer, 1200, 0.5),
              app("chrome", AppCategory::browsers, 300, 2.0)};
    // Only "code" contributes to the strained resource, so its row is highlighted and firefox's is
    // not.
    Verdict v{.resources = {ResourceVerdict{
                  .resource = Resource::memory, .health = Health::strain, .contributors = {{.appID = "code"}}}}};
    MonitorListModel::Input in{.snapshot = &s, .verdict = &v, .selection = "firefox"};
    auto rows = MonitorListModel::rows(in);
    EXPECT_EQ(keys(rows), (std::vector<std::string>{"group:Developer tools", "app:code", "group:Browsers",
                                                    "app:firefox", "app:chrome", "remainder"}));
    EXPECT_EQ(rows[0].title, "Developer tools");
    EXPECT_EQ(rows[0].trailing, "1 process");
    EXPECT_EQ(rows[2].trailing, "2 processes");
    EXPECT_EQ(rows[1].highlight, Health::strain);
    EXPECT_FALSE(rows[3].highlight);
    EXPECT_TRUE(rows[3].selected);
    EXPECT_FALSE(rows[1].selected);
    EXPECT_EQ(rows[1].value, "1.2 GB");
    EXPECT_EQ(rows[5].title, "2.0 GB");

    // Chrome now goes above firefox within the group as well, and the remainder row disappears
    // because it belongs to the memory list.
    in.sort = MonitorSort::cpu;
    rows = MonitorListModel::rows(in);
    EXPECT_EQ(keys(rows), (std::vector<std::string>{"group:Browsers", "app:chrome", "app:firefox",
                                                    "group:Developer tools", "app:code"}));
    // The share is of the whole machine: chrome's 2.0 cores out of coreCount 4 give 50%.
    EXPECT_EQ(rows[1].value, "50%");

    in.sort = MonitorSort::memory;
    in.search = "nothing";
    rows = MonitorListModel::rows(in);
    // A search without a match leaves one explanatory row, with no group headers and no remainder,
    // even when sorting by memory.
    EXPECT_EQ(keys(rows), std::vector<std::string>{"noMatch"});
    EXPECT_EQ(rows[0].title, "No app matches “nothing”");
}

// Whatever the readings do, the model ends up equal to a fresh list, and rows
// that stay keep their persistent indexes, so the view's selection and scroll
// survive; the model never resets.
TEST(MonitorListModelTest, RefreshesInPlaceByAppId)
{
    // A fixed seed and plain remainders, rather than library distributions, give the same sequence
    // of readings on every run and platform.
    std::mt19937 random(7);
    MonitorListModel model;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    Snapshot s;
    s.cpu.coreCount = 8;
    const AppCategory categories[] = {AppCategory::browsers, AppCategory::developer, AppCategory::other,
                                      AppCategory::media};
    for (int round = 0; round < 60; ++round) {
        // Apps come and go and change their memory.
        std::vector<AppUsage> apps;
        for (int i = 0; i < 40; ++i) {
            if (random() % 5 == 0) continue;
            // The category comes from i, so an app that returns is in the same group as before.
            // Only its presence and its memory, 50 to 449 MB, vary between rounds.
            apps.push_back(app("a" + std::to_string(i), categories[i % 4], 50 + random() % 400));
        }
        s.apps = apps;
        // Rounds 9, 19 and so on match no app, so the list shrinks to one row and has to grow back
        // in the round after.
        const std::string search = round % 10 == 9 ? "zzz" : "";
        const MonitorListModel::Input in{.snapshot = &s, .search = search};

        std::vector<std::pair<QPersistentModelIndex, std::string>> held;
        // Taken before the update, from every third row. In the first round the model is still
        // empty and nothing is held.
        for (int r = 0; r < model.rowCount(); r += 3) held.emplace_back(model.index(r), model.row(r).key);

        model.update(in);
        ASSERT_EQ(model.rows(), MonitorListModel::rows(in)) << round;
        for (const auto& [index, key] : held) {
            // Cutting four characters removes "app:". Group and other keys give a meaningless id
            // here, and the prefix check then rules them out. Apps that left or are hidden by the
            // search have no row, so their indexes may become invalid.
            if (model.rowOfApp(key.substr(4)) >= 0 && key.starts_with("app:")) {
                ASSERT_TRUE(index.isValid()) << key;
                // A valid index is not enough: it must have followed its app to the new row
                // instead of staying at the old position.
                EXPECT_EQ(model.row(index.row()).key, key);
            }
        }
    }
    EXPECT_EQ(resets, 0);
}

TEST(MonitorListModelTest, AnUnchangedReadingChangesNothing)
{
    Snapshot s;
    s.apps = {app("a", AppCategory::other, 10), app("b", AppCategory::other, 20)};
    MonitorListModel model;
    const MonitorListModel::Input in{.snapshot = &s};
    // Fills the model before the signals are connected, so the first insertions are not counted.
    model.update(in);
    int changed = 0, other = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&] { ++other; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++other; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++other; });
    model.update(in);
    EXPECT_EQ(changed + other, 0);
    s.apps[0].footprintBytes = 100ull << 20;
    // The input points at s, so the edit above is seen without building a new one. App a goes from
    // 10 to 100 MB and passes b at 20.
    model.update(in);
    EXPECT_EQ(changed, 1);
    // Removing and reinserting the row would count 2, so 1 means a single move.
    EXPECT_EQ(other, 1);  // a moved above b
}

TEST(MonitorListModelTest, AnAppRowsTooltipHoldsItsWholeNameAndDetailLine)
{
    Snapshot s;
    s.cpu.coreCount = 4;
    AppUsage long_ = app("builder", AppCategory::developer, 700);
    long_.name = "A Build Tool With A Rather Long Name";
    long_.detail = "/opt/toolchains/very/deep/install/prefix/bin/builder --jobs=16 --keep-going --output-dir=/tmp/out";
    s.apps = {long_};
    MonitorListModel model;
    model.update({.snapshot = &s});
    const int row = model.rowOfApp("builder");
    ASSERT_GE(row, 0);
    const QString tip = model.data(model.index(row), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(QString::fromStdString(long_.name)));
    EXPECT_TRUE(tip.contains(QString::fromStdString(model.row(row).detailLine))) << tip.toStdString();
    // Any string contains the empty string, so the check above proves something only if the detail
    // line has text.
    EXPECT_FALSE(model.row(row).detailLine.empty());
    // Group rows are titles, not identifiers.
    EXPECT_FALSE(model.data(model.index(0), Qt::ToolTipRole).isValid());
}
