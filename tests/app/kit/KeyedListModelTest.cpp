/*
 * Fills a keyed list model, gives it a second list and checks what a view would notice: where the
 * selected and current line end up, and which rows are reported as changed. Each fill goes through
 * set(), which passes a whole new list to replaceRows(), so the model itself has to work out the
 * difference. Signal listeners are attached after the first fill and therefore record the
 * refreshes alone.
 */
#include "app/kit/KeyedListModel.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumetry {
namespace {

struct Line {
    std::string key;
    int value = 0;
    bool operator==(const Line&) const = default;
};

class Lines : public KeyedListModel<Line> {
public:
    void set(const std::vector<std::string>& keys, int value = 0)
    {
        std::vector<Line> next;
        // Every key gets the same value, so a second call with another value changes each line it
        // keeps, and a call with the same one changes none.
        for (const std::string& key : keys) next.push_back({key, value});
        replaceRows(std::move(next));
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
};

std::vector<std::string> keysOf(const Lines& lines)
{
    std::vector<std::string> keys;
    for (const Line& line : lines.rows()) keys.push_back(line.key);
    return keys;
}

// A refresh that inserts, removes and reorders lines keeps a selected and
// current line on the same key, as a reset would not.
TEST(KeyedListModelTest, ARefreshKeepsTheSelectedAndCurrentLine)
{
    struct Case {
        std::vector<std::string> before, after;
    };
    // In the reversed case "c" goes from row 2 to row 1; in the mixed one it goes from row 1 to
    // row 3, while lines arrive around it and its neighbours swap sides.
    const std::vector<Case> cases = {
        {{"a", "b", "c", "d"}, {"new", "a", "b", "c", "d"}},  // arrives on top
        {{"a", "b", "c", "d"}, {"c", "d"}},                   // the ones above leave
        {{"a", "b", "c", "d"}, {"d", "c", "b", "a"}},         // reversed
        {{"x", "c", "y"}, {"p", "y", "q", "c", "x", "r"}},    // mixed
    };
    for (const Case& c : cases) {
        Lines lines;
        lines.set(c.before);
        QItemSelectionModel selection(&lines);
        const int at = lines.rowOf("c");
        selection.setCurrentIndex(lines.index(at), QItemSelectionModel::ClearAndSelect);
        // A persistent index is carried along when the model reports rows inserted, removed or
        // moved; after a reset it is invalid.
        const QPersistentModelIndex kept(lines.index(at));

        lines.set(c.after, 1);
        EXPECT_EQ(keysOf(lines), c.after);
        ASSERT_TRUE(kept.isValid());
        EXPECT_EQ(lines.row(kept.row()).key, "c");
        EXPECT_EQ(lines.row(kept.row()).value, 1) << "the newest values";
        EXPECT_EQ(selection.currentIndex().row(), lines.rowOf("c"));
        ASSERT_EQ(selection.selectedIndexes().size(), 1);
        EXPECT_EQ(selection.selectedIndexes()[0].row(), lines.rowOf("c"));
    }
}

// Only lines whose values changed are announced.
TEST(KeyedListModelTest, AnnouncesOnlyChangedLines)
{
    Lines lines;
    lines.set({"a", "b", "c"});
    std::vector<std::pair<int, int>> announced;
    QObject::connect(&lines, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        announced.push_back({from.row(), to.row()});
    });
    lines.set({"a", "b", "c"});
    EXPECT_TRUE(announced.empty());
    lines.set({"a", "b", "c"}, 2);
    // Neighbouring changed rows come as one range, 0 to 2, not as three signals.
    EXPECT_EQ(announced, (std::vector<std::pair<int, int>>{{0, 2}}));
}

// A model whose lines carry a value they don't draw: a change to it alone
// updates the line without announcing it, so the view redraws nothing.
TEST(KeyedListModelTest, ALineThatDrawsAlikeIsUpdatedUnannounced)
{
    struct Counted {
        std::string key;
        int drawn = 0;
        int hidden = 0;
        bool operator==(const Counted&) const = default;
    };
    class CountedLines : public KeyedListModel<Counted> {
    public:
        void set(std::vector<Counted> next) { replaceRows(std::move(next)); }
        QVariant data(const QModelIndex&, int) const override { return {}; }

    protected:
        // Compares the drawn value alone, although the type's == also sees the hidden one.
        bool drawsAlike(const Counted& have, const Counted& want) const override { return have.drawn == want.drawn; }
    };
    CountedLines lines;
    lines.set({{"a", 1, 1}, {"b", 1, 1}, {"c", 1, 1}});
    std::vector<std::pair<int, int>> announced;
    QObject::connect(&lines, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        announced.push_back({from.row(), to.row()});
    });
    // All three hidden values go from 1 to 2 but only the drawn value of "b" does, so the single
    // range is row 1 to row 1.
    lines.set({{"a", 1, 2}, {"b", 2, 2}, {"c", 1, 2}});
    EXPECT_EQ(announced, (std::vector<std::pair<int, int>>{{1, 1}}));
    for (const Counted& line : lines.rows()) EXPECT_EQ(line.hidden, 2) << line.key << ": the newest values";
}

}  // namespace
}  // namespace lumetry
