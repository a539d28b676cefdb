#pragma once

#include <QAbstractListModel>

#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace lumetry {

// `key`, with "+" added until no key in `taken` has it, and then taken: rows
// with the same text in one refresh still get keys of their own.
inline std::string uniqueKey(std::set<std::string>& taken, std::string key)
{
    while (!taken.insert(key).second) key += "+";
    return key;
}

// A list model of rows that each carry a `key` (std::string) stable across
// refreshes. A refresh changes rows in place, moves and inserts by key, so a
// view keeps its selection, current row and scroll position instead of
// starting over. `Row` needs `key` and `operator==`. Every changed row takes
// its newest values; a model whose rows can change without changing how they
// are drawn says so in `drawsAlike`, and such rows are not announced.
template <class Row>
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    const Row& row(int i) const { return rows_[std::size_t(i)]; }
    const std::vector<Row>& rows() const { return rows_; }
    // The row of a key; -1 when it is not listed.
    int rowOf(const std::string& key) const
    {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].key == key) return int(i);
        return -1;
    }

protected:
    // Whether a row that changed from `have` to `want` still draws the same.
    virtual bool drawsAlike(const Row& have, const Row& want) const
    {
        (void)have;
        (void)want;
        return false;
    }

    void replaceRows(std::vector<Row> next)
    {
        // Rows that leave go first, from the bottom up.
        std::unordered_set<std::string_view> wanted;
        wanted.reserve(next.size());
        for (const Row& r : next) wanted.insert(r.key);
        for (int i = int(rows_.size()) - 1; i >= 0;) {
            if (wanted.contains(rows_[std::size_t(i)].key)) {
                --i;
                continue;
            }
            int first = i;
            while (first > 0 && !wanted.contains(rows_[std::size_t(first - 1)].key)) --first;
            beginRemoveRows({}, first, i);
            rows_.erase(rows_.begin() + first, rows_.begin() + i + 1);
            endRemoveRows();
            i = first - 1;
        }

        // Then, place by place: keep, move up from further down, or insert.
        std::vector<int> changed;
        auto replace = [&](int i, Row&& want) {
            Row& have = rows_[std::size_t(i)];
            if (have == want) return;
            if (!drawsAlike(have, want)) changed.push_back(i);
            have = std::move(want);
        };
        for (int i = 0; i < int(next.size()); ++i) {
            Row& want = next[std::size_t(i)];
            if (i < int(rows_.size()) && rows_[std::size_t(i)].key == want.key) {
                replace(i, std::move(want));
                continue;
            }
            int from = -1;
            for (int j = i + 1; j < int(rows_.size()); ++j) {
                if (rows_[std::size_t(j)].key == want.key) {
                    from = j;
                    break;
                }
            }
            if (from >= 0) {
                beginMoveRows({}, from, from, {}, i);
                Row moved = std::move(rows_[std::size_t(from)]);
                rows_.erase(rows_.begin() + from);
                rows_.insert(rows_.begin() + i, std::move(moved));
                endMoveRows();
                replace(i, std::move(want));
            } else {
                beginInsertRows({}, i, i);
                rows_.insert(rows_.begin() + i, std::move(want));
                endInsertRows();
            }
        }
        // Rows before the place being filled never move again, so each index
        // is final; neighbours are announced together.
        for (std::size_t a = 0; a < changed.size();) {
            std::size_t b = a;
            while (b + 1 < changed.size() && changed[b + 1] == changed[b] + 1) ++b;
            emit this->dataChanged(this->index(changed[a]), this->index(changed[b]));
            a = b + 1;
        }
    }

private:
    std::vector<Row> rows_;
};

}  // namespace lumetry
