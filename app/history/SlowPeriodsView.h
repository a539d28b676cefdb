#pragma once

#include "app/history/SlowRowDelegate.h"
#include "app/kit/ColumnListView.h"

namespace lumetry {

class SlowPeriodsModel;

// The rows of the slow-periods table inside the history screen's scrolling
// column: as tall as its rows at its width. Periods can be selected by click
// and keys.
class SlowPeriodsView : public ColumnListView {
    Q_OBJECT
public:
    explicit SlowPeriodsView(SlowPeriodsModel& model, QWidget* parent = nullptr);

    void setColumns(SlowColumns columns);
    SlowColumns columns() const;

protected:
    int lineHeight(int row, int width) const override;
    void widthChanged(int width) override;

private:
    SlowPeriodsModel& model_;
    SlowRowDelegate* delegate_;
};

}  // namespace lumetry
