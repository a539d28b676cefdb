#pragma once

#include <string>
#include <vector>

#include "app/kit/KeyedListModel.h"
#include "core/history/HistoryReport.h"

namespace lumetry {

// One line of a report card: a resource's slow time, an app that slowed the
// computer, a resource's change against last week, a tip, or the note a card
// shows instead of lines.
struct ReportLine {
    enum class Kind { slow, cause, change, tip, note };
    Kind kind = Kind::note;
    std::string key;       // "slow:<resource>", "cause:<resource>:<app>", "change:<resource>", "tip:<text>", "note"
    std::string title;     // slow, change: the resource; cause: the app; tip, note: the text
    std::string tag;       // cause: the resource
    std::string label;     // change: "More than last week"
    std::string symbol;    // change: the glyph
    std::string trailing;  // cause: how long; change: "14 h 56 min vs 9 h 55 min"
    std::string problemText, strainText;  // slow: how long each, empty when none
    double problem = 0, strain = 0;       // slow: seconds
    double longest = 0;                   // slow: the card's longest slow time, the bars' scale
    double share = 0;                     // cause: of the longest cause

    bool operator==(const ReportLine&) const = default;
    // "Memory | 25 min slowing your computer | 1 h 30 min getting busy"; for checks.
    std::string lineText() const;
    // What a screen reader says for the line.
    std::string spoken() const;

private:
    std::string joined(const std::string& separator, const std::string& nothingSlow) const;
};

// The lines of one report card as a Qt model. Each refresh changes lines in
// place by key, so the card keeps its selection as the report is read again.
class ReportLinesModel : public KeyedListModel<ReportLine> {
    Q_OBJECT
public:
    explicit ReportLinesModel(QObject* parent = nullptr);

    // The lines of each card; pure.
    static std::vector<ReportLine> slowLines(const PeriodSummary& period);
    static std::vector<ReportLine> causeLines(const PeriodSummary& week);
    static std::vector<ReportLine> changeLines(const HistoryReport& report);
    static std::vector<ReportLine> tipLines(const std::vector<std::string>& tips);
    void update(std::vector<ReportLine> lines) { replaceRows(std::move(lines)); }

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

}  // namespace lumetry
