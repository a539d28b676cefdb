#pragma once

#include "app/kit/ColumnListView.h"

namespace lumetry {

class ReportLinesModel;
class ReportRowDelegate;

// The lines of a report card: as tall as they are at the card's width, lines
// `gap` apart. Lines can be selected by click and keys; the list reaches
// ReportRowDelegate::inset beyond the text on either side and `reach` above
// and below, where the band round a line is drawn.
class ReportListView : public ColumnListView {
    Q_OBJECT
public:
    ReportListView(ReportLinesModel& model, int gap, const QString& name, QWidget* parent = nullptr);

    ReportLinesModel& lines() const { return model_; }

protected:
    int lineHeight(int row, int width) const override;
    // Round the line's band, clear of its text.
    QRect ringRect(const QModelIndex& index) const override;
    void widthChanged(int width) override;

private:
    ReportLinesModel& model_;
    ReportRowDelegate* delegate_;
};

}  // namespace lumetry
