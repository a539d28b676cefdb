/*
 * Checks how summaries of slow time become the text lines of a report, and how ReportLinesModel
 * takes new lines while a view holds on to old ones. The static builders causeLines, slowLines,
 * changeLines and tipLines turn plain data into ReportLine values, and update() compares those
 * with the rows it has and signals the difference. The tests read text through lineText() and
 * watch the Qt signals, a selection and a persistent index to see what a view would see.
 */
#include "app/history/ReportLinesModel.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

namespace lumetry {
namespace {

// Callers pass the causes longest first, the order in which the lines are then expected. The slow
// totals are the same on each call, so two reads differ by their causes alone.
PeriodSummary weekOf(std::vector<CauseTotal> causes)
{
    PeriodSummary week;
    week.slow[Resource::memory] = {.strain = 5'400, .problem = 1'500};
    week.slow[Resource::cpu] = {};
    week.causes = std::move(causes);
    week.recordedDays = 7;
    return week;
}

std::vector<std::string> texts(const std::vector<ReportLine>& lines)
{
    std::vector<std::string> out;
    for (const ReportLine& line : lines) out.push_back(line.lineText());
    return out;
}

// The report is read again while shown: a line keeps its place by key, the
// selected one stays selected, and lines change or arrive without a reset.
TEST(ReportLinesModelTest, AReadKeepsTheSelectedCauseAndAnnouncesOnlyChanges)
{
    const CauseTotal chrome{.resource = Resource::memory, .appID = "chrome", .name = "Google Chrome", .seconds = 600};
    const CauseTotal python{.resource = Resource::memory, .appID = "python", .name = "python3.12", .seconds = 300};
    const CauseTotal node{.resource = Resource::cpu, .appID = "node", .name = "node", .seconds = 450};
    ReportLinesModel model;
    model.update(ReportLinesModel::causeLines(weekOf({chrome, python})));
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(1), QItemSelectionModel::ClearAndSelect);
    // A persistent index is moved along by Qt when rows are announced as inserted, and turns
    // invalid on a reset. It therefore shows whether update() kept python's row or rebuilt the
    // list.
    const QPersistentModelIndex held(model.index(1));

    // Counting starts after the first update(), so filling the empty model isn't counted.
    int inserted = 0, other = 0;
    std::vector<int> changed;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++other; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++other; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        // dataChanged carries a range of rows; spreading it into single rows lets the check hold
        // whether neighbours are announced together or apart.
        for (int r = from.row(); r <= to.row(); ++r) changed.push_back(r);
    });
    CauseTotal longer = chrome;
    longer.seconds = 1'200;
    // Node's 450 s falls between 1,200 s and 300 s, so it arrives at row 1 and pushes python to
    // row 2. Its 7.5 minutes are shown as 7 min: part minutes are dropped.
    model.update(ReportLinesModel::causeLines(weekOf({longer, node, python})));
    EXPECT_EQ(texts(model.rows()), (std::vector<std::string>{"Google Chrome | Memory | 20 min", "node | CPU | 7 min",
                                                             "python3.12 | Memory | 5 min"}));
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(other, 0);
    // Chrome's time, and python's bar now measured against a longer first.
    EXPECT_EQ(changed, (std::vector<int>{0, 2}));
    ASSERT_TRUE(held.isValid());
    // Python was held at row 1; the row inserted above it makes that 2, and the current index of
    // the selection has to follow in the same way.
    EXPECT_EQ(held.row(), 2);
    EXPECT_EQ(selection.currentIndex().row(), 2);
    EXPECT_EQ(model.data(model.index(0), Qt::ToolTipRole).toString(), QStringLiteral("Google Chrome"));
}

TEST(ReportLinesModelTest, EachCardsLinesAndNotes)
{
    PeriodSummary today;
    // Two resources have an entry here, yet slowLines gives five lines in a fixed order; those
    // without an entry read "Nothing slow". The problem time comes before the strain: 1,500 s is
    // 25 min, 5,400 s is 1 h 30 min.
    today.slow[Resource::memory] = {.strain = 5'400, .problem = 1'500};
    today.slow[Resource::diskSpace] = {.strain = 600};
    const std::vector<ReportLine> slow = ReportLinesModel::slowLines(today);
    EXPECT_EQ(texts(slow), (std::vector<std::string>{
                               "Memory | 25 min slowing your computer | 1 h 30 min getting busy",
                               "CPU | Nothing slow",
                               "Disk space | 10 min getting busy",
                               "Disk activity | Nothing slow",
                               "Heat | Nothing slow",
                           }));
    // Memory's 5,400 s + 1,500 s make 6,900 s, the longest on the card. The disk space line
    // carries that figure too, though its own time is 600 s, so its bar can be drawn to the same
    // scale.
    EXPECT_EQ(slow[2].longest, 6'900) << "every bar on the card's longest";

    EXPECT_EQ(texts(ReportLinesModel::causeLines(PeriodSummary{})),
              std::vector<std::string>{"Nothing has slowed your computer yet"});

    HistoryReport early;  // last week has too few days to compare
    const std::vector<ReportLine> note = ReportLinesModel::changeLines(early);
    ASSERT_EQ(note.size(), 1u);
    EXPECT_EQ(note[0].kind, ReportLine::Kind::note);
    ReportLinesModel model;
    model.update(note);
    EXPECT_FALSE(model.flags(model.index(0)) & Qt::ItemIsSelectable) << "a note is not a line to pick";

    // A tip that repeats is kept, under a key of its own.
    const std::vector<ReportLine> tips = ReportLinesModel::tipLines({"Restart it", "Close tabs", "Restart it"});
    // Rows are matched by key on update, so two equal texts need different keys to stay two rows.
    ASSERT_EQ(tips.size(), 3u);
    EXPECT_NE(tips[0].key, tips[2].key);
}

}  // namespace
}  // namespace lumetry
