#pragma once

// An indeterminate activity mark: twelve spokes in ink2 turning while shown.
// On the offscreen platform (tests, captures) it stays on one frame.
//     row->addWidget(new Spinner(14));

#include <QTimer>
#include <QWidget>

namespace lumetry {

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int frame_ = 0;
};

}  // namespace lumetry
