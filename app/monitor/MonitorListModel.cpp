#include "app/monitor/MonitorListModel.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "app/kit/IdentifierText.h"
#include "app/monitor/MonitorText.h"
#include "core/base/Format.h"
#include "core/health/MonitorList.h"

namespace lumetry {

MonitorListModel::MonitorListModel(QObject* parent) : QAbstractListModel(parent) {}

bool MonitorRow::looksLike(const MonitorRow& o) const
{
    return kind == o.kind && key == o.key && title == o.title && trailing == o.trailing && value == o.value &&
           detailLine == o.detailLine && longRunning == o.longRunning && highlight == o.highlight &&
           selected == o.selected && app.name == o.app.name && app.bundleIdentifier == o.app.bundleIdentifier;
}

std::vector<MonitorRow> MonitorListModel::rows(const Input& in)
{
    std::vector<MonitorRow> out;
    if (!in.snapshot) return out;
    const Snapshot& snapshot = *in.snapshot;
    const std::vector<AppGroup> groups = MonitorList::groups(snapshot.apps, in.sort, in.search);
    const std::map<std::string, Health> marks =
        in.verdict ? MonitorText::highlights(*in.verdict) : std::map<std::string, Health>{};
    std::size_t count = groups.size() + 2;
    for (const AppGroup& g : groups) count += g.apps.size();
    out.reserve(count);

    for (const AppGroup& group : groups) {
        out.push_back(MonitorRow{.kind = MonitorRow::Kind::header,
                                 .key = "group:" + std::string(group.id()),
                                 .title = std::string(title(group.category)),
                                 .trailing = MonitorText::processCount(group.processCount())});
        for (const AppUsage& app : group.apps) {
            MonitorRow row{.kind = MonitorRow::Kind::app, .key = "app:" + app.id};
            row.value = MonitorList::valueText(app, in.sort, snapshot.cpu.coreCount);
            row.detailLine = MonitorText::detailLine(app, in.home);
            row.longRunning = MonitorList::longRunningLabel(app, snapshot.timestamp);
            if (auto it = marks.find(app.id); it != marks.end()) row.highlight = it->second;
            row.selected = in.selection && *in.selection == app.id;
            row.app = app;
            out.push_back(std::move(row));
        }
    }
    if (MonitorText::showsRemainder(in.sort, in.search, snapshot.systemRemainderBytes)) {
        out.push_back(MonitorRow{.kind = MonitorRow::Kind::remainder,
                                 .key = "remainder",
                                 .title = Format::memory(snapshot.systemRemainderBytes)});
    }
    if (groups.empty()) {
        out.push_back(
            MonitorRow{.kind = MonitorRow::Kind::noMatch, .key = "noMatch", .title = MonitorText::noMatch(in.search)});
    }
    return out;
}

void MonitorListModel::update(const Input& input)
{
    std::vector<MonitorRow> next = rows(input);

    // Rows that leave go first, from the bottom up.
    std::unordered_set<std::string_view> wanted;
    wanted.reserve(next.size());
    for (const MonitorRow& r : next) wanted.insert(r.key);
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
    changed_.clear();
    // The rows keep the newest values in any case; only a changed look is announced.
    auto replace = [&](int i, MonitorRow&& want) {
        MonitorRow& have = rows_[std::size_t(i)];
        if (have == want) return;
        if (!have.looksLike(want)) changed_.push_back(i);
        have = std::move(want);
    };
    for (int i = 0; i < int(next.size()); ++i) {
        MonitorRow& want = next[std::size_t(i)];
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
            MonitorRow moved = std::move(rows_[std::size_t(from)]);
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
    // Rows before the place being filled never move again, so each index is
    // final; neighbours are announced together.
    std::sort(changed_.begin(), changed_.end());
    for (std::size_t a = 0; a < changed_.size();) {
        std::size_t b = a;
        while (b + 1 < changed_.size() && changed_[b + 1] <= changed_[b] + 1) ++b;
        emit dataChanged(index(changed_[a]), index(changed_[b]));
        a = b + 1;
    }
}

int MonitorListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant MonitorListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const MonitorRow& r = rows_[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return QString::fromStdString(r.kind == MonitorRow::Kind::app ? r.app.name : r.title);
        case Qt::ToolTipRole:
            // The row cuts the name and the command line to fit; the tooltip has them whole.
            if (r.kind != MonitorRow::Kind::app) return {};
            return IdentifierText::tooltipText(QString::fromStdString(r.detailLine),
                                               QString::fromStdString(r.app.name));
        case RowRole: return index.row();
        case KeyRole: return QString::fromStdString(r.key);
        default: return {};
    }
}

int MonitorListModel::rowOf(const std::string& appID) const
{
    const std::string key = "app:" + appID;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].key == key) return int(i);
    }
    return -1;
}

}  // namespace lumetry

#include "moc_MonitorListModel.cpp"
