#pragma once

#include "app/kit/ColumnListView.h"

namespace lumetry {

class AlertsListModel;
class AlertRowDelegate;

// The alerts list inside the screen's scrolling column: as tall as its lines
// at its width, so the column scrolls it with the title above. Alerts can be
// selected by click and keys; the line with the keyboard is kept in view.
class AlertsListView : public ColumnListView {
    Q_OBJECT
public:
    explicit AlertsListView(AlertsListModel& model, QWidget* parent = nullptr);

    void setCompact(bool compact);
    bool compact() const;

protected:
    int lineHeight(int row, int width) const override;
    void widthChanged(int width) override;

private:
    AlertsListModel& model_;
    AlertRowDelegate* delegate_;
};

}  // namespace lumetry
