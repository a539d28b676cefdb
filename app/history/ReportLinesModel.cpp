/*
 * Turns a finished report into the lines of its cards and serves them to a Qt view. The static
 * builders make a full list of lines, each with a key; `update` hands the list to the base model,
 * which matches old and new lines by key. Keys are therefore built from what a line is about,
 * never from its position or its times. `data` and `flags` then read the stored lines by row.
 */
#include "app/history/ReportLinesModel.h"

#include <algorithm>
#include <set>

#include "app/history/ReportText.h"
#include "app/kit/IdentifierText.h"
#include "core/base/EnumCases.h"
#include "core/base/Format.h"

namespace lumetry {

// One wording for both the checks and the screen reader, which differ only in separator and in the
// text for an idle resource. With 25 min of problem time and no strain, a slow line reads "Memory
// | 25 min slowing your computer": an empty part is left out together with its separator.
std::string ReportLine::joined(const std::string& separator, const std::string& nothingSlow) const
{
    switch (kind) {
        case Kind::slow: {
            if (problemText.empty() && strainText.empty()) return title + separator + nothingSlow;
            std::string text = title;
            if (!problemText.empty()) text += separator + problemText + " slowing your computer";
            if (!strainText.empty()) text += separator + strainText + " getting busy";
            return text;
        }
        // The resource stands between the app and the time, because the same app can be listed
        // once for each resource it slowed.
        case Kind::cause: return title + separator + tag + separator + trailing;
        case Kind::change: return title + separator + label + separator + trailing;
        case Kind::tip:
        case Kind::note: return title;
    }
    return title;
}

std::string ReportLine::lineText() const { return joined(" | ", "Nothing slow"); }

std::string ReportLine::spoken() const { return joined(", ", "nothing slow"); }

ReportLinesModel::ReportLinesModel(QObject* parent) : KeyedListModel<ReportLine>(parent) {}

std::vector<ReportLine> ReportLinesModel::slowLines(const PeriodSummary& period)
{
    // A first pass over all resources, since every line carries the same scale and it must be
    // known before the first line is made. It stays 0 when nothing was slow, so whoever divides by
    // it has to check.
    double longest = 0;
    for (Resource r : allCases<Resource>) longest = std::max(longest, ReportText::slowSeconds(period, r));
    std::vector<ReportLine> out;
    for (Resource r : allCases<Resource>) {
        const auto found = period.slow.find(r);
        // A resource missing from the map counts as zero and still gets its line, so the card
        // keeps the same lines in the same order at every refresh.
        const SlowTime slow = found == period.slow.end() ? SlowTime{} : found->second;
        out.push_back({.kind = ReportLine::Kind::slow,
                       .key = "slow:" + std::string(rawValue(r)),
                       .title = std::string(title(r)),
                       .problemText = slow.problem > 0 ? Format::elapsed(slow.problem) : "",
                       .strainText = slow.strain > 0 ? Format::elapsed(slow.strain) : "",
                       .problem = slow.problem,
                       .strain = slow.strain,
                       .longest = longest});
    }
    return out;
}

std::vector<ReportLine> ReportLinesModel::causeLines(const PeriodSummary& week)
{
    // The note always has the key "note", so one note following another is the same line with new
    // text.
    if (week.causes.empty())
        return {{.kind = ReportLine::Kind::note, .key = "note", .title = "Nothing has slowed your computer yet"}};
    std::vector<ReportLine> out;
    std::set<std::string> keys;
    // Shares are relative to the front entry, so the causes must arrive longest first; nothing is
    // sorted here. With 1,200 s and then 300 s the shares are 1 and 0.25. A front entry of 0 s
    // gives 0 instead of a division by zero.
    const double first = week.causes.front().seconds;
    for (const CauseTotal& cause : week.causes) {
        const std::string resource(title(cause.resource));
        // The resource is part of the key because one app may appear under several. A cause
        // without an app ID is told apart by its name, and `keys` lasts for the whole loop so that
        // repeats can be noticed.
        out.push_back({.kind = ReportLine::Kind::cause,
                       .key = uniqueKey(keys, "cause:" + std::string(rawValue(cause.resource)) + ":" +
                                                  (cause.appID.empty() ? cause.name : cause.appID)),
                       .title = cause.name,
                       .tag = resource,
                       .trailing = Format::elapsed(cause.seconds),
                       .share = first > 0 ? cause.seconds / first : 0});
    }
    return out;
}

std::vector<ReportLine> ReportLinesModel::changeLines(const HistoryReport& report)
{
    // A non-empty note replaces the whole card, so no comparison is shown beside it.
    if (const std::string note = ReportText::changeNote(report); !note.empty())
        return {{.kind = ReportLine::Kind::note, .key = "note", .title = note}};
    std::vector<ReportLine> out;
    for (Resource r : ReportText::activeResources(report)) {
        const ReportText::Change change = ReportText::change(report, r);
        out.push_back({.kind = ReportLine::Kind::change,
                       .key = "change:" + std::string(rawValue(r)),
                       .title = std::string(title(r)),
                       .label = change.label,
                       .symbol = change.symbol,
                       .trailing = Format::elapsed(ReportText::slowSeconds(report.week, r)) + " vs " +
                                   Format::elapsed(ReportText::slowSeconds(report.lastWeek, r))});
    }
    return out;
}

std::vector<ReportLine> ReportLinesModel::tipLines(const std::vector<std::string>& tips)
{
    std::vector<ReportLine> out;
    std::set<std::string> keys;
    // The text itself is the key: a reworded tip counts as a new line, and a selection on the old
    // one does not carry over.
    for (const std::string& tip : tips)
        out.push_back({.kind = ReportLine::Kind::tip, .key = uniqueKey(keys, "tip:" + tip), .title = tip});
    return out;
}

QVariant ReportLinesModel::data(const QModelIndex& index, int role) const
{
    // Checked before `row` is called, as an index may still name a line that a shorter refresh has
    // removed.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ReportLine& line = row(index.row());
    switch (role) {
        case Qt::DisplayRole: return QString::fromStdString(line.lineText());
        case Qt::AccessibleTextRole: return QString::fromStdString(line.spoken());
        case Qt::ToolTipRole:
            // The line cuts a long app name to fit; the tooltip has it whole.
            if (line.kind != ReportLine::Kind::cause) return {};
            return IdentifierText::tooltipText(QString::fromStdString(line.title), std::nullopt);
        default: return {};
    }
}

Qt::ItemFlags ReportLinesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    // A note stands in for lines: nothing to pick.
    if (row(index.row()).kind == ReportLine::Kind::note) return Qt::NoItemFlags;
    // The list is flat, and ItemNeverHasChildren lets a view skip asking for children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace lumetry

#include "moc_ReportLinesModel.cpp"
