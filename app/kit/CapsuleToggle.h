#pragma once

// One choice of a row of choices (a sort order, a history range): a capsule
// filled in `panel` when chosen, outlined in `line` otherwise. The toggles
// of one parent are exclusive, and a click can't unchoose the chosen one.
// The row is one Tab stop, as radio buttons are: Tab lands on the chosen
// toggle, and the arrows move among them.

#include <QAbstractButton>

namespace lumetry {

class CapsuleToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit CapsuleToggle(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace lumetry
