/*
 * Flattens the alerts, grouped by day, into one sequence of lines and serves it to the view
 * through Qt roles. lines() builds the sequence without touching the model; update() then hands it
 * to the keyed base class, which matches old and new lines by key. A key must therefore stay the
 * same for the same alert from one refresh to the next.
 */
#include "app/history/AlertsListModel.h"

#include <set>

#include "app/history/AlertsModel.h"
#include "app/kit/IdentifierText.h"
#include "core/history/AlertDisplay.h"

namespace lumetry {

std::string AlertLine::lineText() const
{
    if (kind == Kind::day) return day;
    return texts.time + " | " + texts.type + " | " + texts.message + (unread ? " | unread" : "");
}

// With a cause, an ended alert reads "9:05 pm, Memory: <message>, <cause name> <cause value>,
// lasted 12 min, Ended 9:17 pm, unread". The cause value is spoken only after a name.
std::string AlertLine::spoken() const
{
    if (kind == Kind::day) return day;
    std::string text = texts.time + ", " + texts.type + ": " + texts.message;
    if (texts.causeName) text += ", " + *texts.causeName + (texts.causeValue ? " " + *texts.causeValue : "");
    text += ", lasted " + texts.lasted + ", " + (texts.ended ? *texts.ended : std::string("still happening"));
    if (unread) text += ", unread";
    return text;
}

AlertsListModel::AlertsListModel(QObject* parent) : KeyedListModel<AlertLine>(parent) {}

std::vector<AlertLine> AlertsListModel::lines(const AlertsModel& alerts, Date now, const Calendar& calendar)
{
    std::vector<AlertLine> out;
    // Eight spare places for day labels; with more days than that the vector grows as usual.
    out.reserve(alerts.rows().size() + 8);
    // Starts at zero on each call, so alerts without an id become "alert#0", "alert#1" in list
    // order. Such a key passes to another alert if one without an id is added above it.
    int unnamed = 0;
    std::set<std::string> days;
    for (const AlertDisplay::Group& group : AlertDisplay::groups(alerts.rows(), now, calendar)) {
        // The same date a year apart has the same label; keys stay unique.
        out.push_back({.kind = AlertLine::Kind::day, .key = uniqueKey(days, "day:" + group.label), .day = group.label});
        for (const AlertRow& alert : group.rows) {
            // Stored alerts have ids; a sample without one is keyed by its place.
            const std::string key =
                alert.id ? "alert:" + std::to_string(*alert.id) : "alert#" + std::to_string(unnamed++);
            // The unread mark comes from the model's set for this visit, not from the stored
            // `read` flag, which may already be true.
            out.push_back({.kind = AlertLine::Kind::alert,
                           .key = key,
                           .day = group.label,
                           .texts = AlertRowText::of(alert, now, calendar),
                           .unread = alerts.isUnread(alert)});
        }
    }
    return out;
}

QVariant AlertsListModel::data(const QModelIndex& index, int role) const
{
    // A stale or foreign index can point past the last line after a refresh, so the row is checked
    // before row() is called.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const AlertLine& line = row(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case LineTextRole: return QString::fromStdString(line.lineText());
        case Qt::AccessibleTextRole: return QString::fromStdString(line.spoken());
        // Day labels have no cause name either, so they show no tooltip.
        case Qt::ToolTipRole:
            // The row cuts a long cause name to fit; the tooltip has it whole.
            if (!line.texts.causeName) return {};
            return IdentifierText::tooltipText(QString::fromStdString(*line.texts.causeName), std::nullopt);
        case KeyRole: return QString::fromStdString(line.key);
        default: return {};
    }
}

Qt::ItemFlags AlertsListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    // Day labels are headings: keys and clicks pass over them.
    if (row(index.row()).kind == AlertLine::Kind::day) return Qt::NoItemFlags;
    // The list is flat, and ItemNeverHasChildren lets Qt skip asking for children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace lumetry

#include "moc_AlertsListModel.cpp"
