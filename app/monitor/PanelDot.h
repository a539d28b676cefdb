#pragma once

#include <QWidget>

#include "app/monitor/Tone.h"

namespace lumetry {

// The 6 px round mark in front of a panel row.
class PanelDot : public QWidget {
    Q_OBJECT
public:
    explicit PanelDot(Tone tone, QWidget* parent = nullptr);
    Tone tone() const { return tone_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_;
};

}  // namespace lumetry
