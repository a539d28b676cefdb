#pragma once

#include <string>
#include <vector>

#include "app/history/AlertRowText.h"
#include "app/kit/KeyedListModel.h"
#include "core/base/Date.h"
#include "core/history/Calendar.h"

namespace lumetry {

class AlertsModel;

// One line of the alerts list: a day label or an alert.
struct AlertLine {
    enum class Kind { day, alert };
    Kind kind = Kind::alert;
    std::string key;  // "day:<label>", "alert:<id>"
    std::string day;  // the label of the day it is under
    AlertRowText::Texts texts;
    bool unread = false;

    bool operator==(const AlertLine&) const = default;
    // "Today"; "11:48 am | Memory | Your computer is slow … | unread".
    std::string lineText() const;
    // What a screen reader says for the line.
    std::string spoken() const;
};

// The alerts list as a Qt model: day labels and alerts, newest first. Each
// refresh changes lines in place by key, so the view keeps its selection and
// current line while alerts arrive and the clock moves.
class AlertsListModel : public KeyedListModel<AlertLine> {
    Q_OBJECT
public:
    enum Role { LineTextRole = Qt::UserRole + 1, KeyRole };

    explicit AlertsListModel(QObject* parent = nullptr);

    // The lines of the alerts' rows and unread marks at `now`; pure.
    static std::vector<AlertLine> lines(const AlertsModel& alerts, Date now, const Calendar& calendar);
    void update(std::vector<AlertLine> lines) { replaceRows(std::move(lines)); }

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

}  // namespace lumetry
