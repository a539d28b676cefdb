#pragma once

// Washes a row with Theme::ink at 7 % while the pointer is over it, at once
// and with square corners, behind what the row paints itself.
//     HoverHighlight::install(row);

#include <QObject>

class QWidget;

namespace lumetry {

class HoverHighlight : public QObject {
    Q_OBJECT
public:
    // The highlight belongs to the row and goes with it.
    static HoverHighlight* install(QWidget* row);
    bool hovering() const { return hovering_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HoverHighlight(QWidget* row);
    bool hovering_ = false;
};

}  // namespace lumetry
