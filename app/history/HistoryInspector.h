#pragma once

#include <QPointer>
#include <QWidget>

#include "app/history/CalendarSource.h"
#include "app/history/HistoryInspectorContent.h"
#include "app/history/HistoryModel.h"

class QVBoxLayout;

namespace lumetry {

class EmptyState;
class ScrollPanel;

// The side panel of the History section: what was happening at the picked
// moment and which apps were busiest in that minute.
class HistoryInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 268;

    // The calendar is taken again at every refresh.
    HistoryInspector(HistoryModel* model, CalendarSource calendar, HistoryModel::Clock now = WallClock::now,
                     QWidget* parent = nullptr);
    HistoryInspector(HistoryModel* model, Calendar calendar, HistoryModel::Clock now = WallClock::now,
                     QWidget* parent = nullptr);

    // What the panel shows now.
    const HistoryInspectorContent::Content& content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<HistoryModel> model_;
    CalendarSource calendar_;
    HistoryModel::Clock now_;
    HistoryInspectorContent::Content content_;
    ScrollPanel* scroll_ = nullptr;
    // The prompt fills the panel; what a moment shows scrolls.
    EmptyState* prompt_ = nullptr;
};

}  // namespace lumetry
