#pragma once

#include <string>
#include <vector>

#include "app/history/HistoryScreenText.h"
#include "app/kit/KeyedListModel.h"
#include "core/base/Date.h"
#include "core/history/Calendar.h"
#include "core/history/EpisodeRow.h"

namespace lumetry {

// One row of the slow-periods table.
struct SlowLine {
    std::string key;  // "period:<resource>@<start>"
    HistoryScreenText::SlowRow texts;

    bool operator==(const SlowLine&) const = default;
    // "Memory | Today, 9:05 – 9:40 pm | 35 min | 1.2 GB/s spilled to disk | Google Chrome",
    // without the worst reading where the table has no room for it.
    std::string lineText(bool worst) const;
    // What a screen reader says for the row.
    std::string spoken() const;
};

// The slow periods of the history screen as a Qt model, newest first. Each
// refresh changes rows in place by period, so the table keeps its selection
// while periods open, grow and close.
class SlowPeriodsModel : public KeyedListModel<SlowLine> {
    Q_OBJECT
public:
    explicit SlowPeriodsModel(QObject* parent = nullptr);

    // The rows of the periods at `now`; pure.
    static std::vector<SlowLine> lines(const std::vector<EpisodeRow>& episodes, Date now, const Calendar& calendar);
    void update(std::vector<SlowLine> lines) { replaceRows(std::move(lines)); }

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

}  // namespace lumetry
