#pragma once

#include <QPointer>
#include <QWidget>

#include "app/history/HistoryInspectorContent.h"
#include "app/history/HistoryModel.h"
#include "core/history/Calendar.h"

class QVBoxLayout;

namespace lumetry {

class ScrollPanel;

// The side panel of the History section: what was happening at the picked
// moment and which apps were busiest in that minute.
class HistoryInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 268;

    HistoryInspector(HistoryModel* model, Calendar calendar, HistoryModel::Clock now = HistoryModel::systemNow,
                     QWidget* parent = nullptr);

    // What the panel shows now.
    const HistoryInspectorContent::Content& content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<HistoryModel> model_;
    Calendar calendar_;
    HistoryModel::Clock now_;
    HistoryInspectorContent::Content content_;
    ScrollPanel* scroll_ = nullptr;
};

}  // namespace lumetry
