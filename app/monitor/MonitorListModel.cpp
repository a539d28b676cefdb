/*
 * Flattens a snapshot of grouped apps into the rows of one list and answers the view's questions
 * about them. Each update builds the complete list afresh from its input, then hands it to the
 * keyed base model, which compares it with the rows it holds. The keys made here tie a row to its
 * predecessor, so they must stay unique and must not depend on position or readings.
 */
#include "app/monitor/MonitorListModel.h"

#include "app/kit/IdentifierText.h"
#include "app/monitor/MonitorText.h"
#include "core/base/Format.h"
#include "core/health/MonitorList.h"

namespace lumetry {

MonitorListModel::MonitorListModel(QObject* parent) : KeyedListModel<MonitorRow>(parent) {}

bool MonitorRow::looksLike(const MonitorRow& o) const
{
    // Of the app only the name and bundle identifier count. A change in its CPU or memory figures
    // matters once it alters value, detailLine or another text compared here. Anything newly drawn
    // must join this list, or a change in it alone would not be repainted.
    return kind == o.kind && key == o.key && title == o.title && trailing == o.trailing && value == o.value &&
           detailLine == o.detailLine && longRunning == o.longRunning && highlight == o.highlight &&
           selected == o.selected && app.name == o.app.name && app.bundleIdentifier == o.app.bundleIdentifier;
}

std::vector<MonitorRow> MonitorListModel::rows(const Input& in)
{
    std::vector<MonitorRow> out;
    // Without a snapshot the list is empty, with no noMatch row either.
    if (!in.snapshot) return out;
    const Snapshot& snapshot = *in.snapshot;
    const std::vector<AppGroup> groups = MonitorList::groups(snapshot.apps, in.sort, in.search);
    const std::map<std::string, Health> marks =
        in.verdict ? MonitorText::highlights(*in.verdict) : std::map<std::string, Health>{};
    // One header per group, plus room for the remainder and noMatch rows: two groups of 3 and 4
    // apps reserve 2 + 2 + 7 = 11.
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
            // Measured against the reading's own time, not the clock, so equal input gives equal
            // rows.
            row.longRunning = MonitorList::longRunningLabel(app, snapshot.timestamp);
            if (auto it = marks.find(app.id); it != marks.end()) row.highlight = it->second;
            row.selected = in.selection && *in.selection == app.id;
            // A full copy, so the row stays valid after the input's snapshot is gone.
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

void MonitorListModel::update(const Input& input) { replaceRows(rows(input)); }

QVariant MonitorListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const MonitorRow& r = row(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            // App rows leave title empty, so their text comes from the app itself.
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

}  // namespace lumetry

#include "moc_MonitorListModel.cpp"
