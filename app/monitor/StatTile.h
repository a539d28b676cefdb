#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "core/health/Health.h"
#include "core/health/TileSummary.h"

namespace lumetry {

class MicroLabel;
class Sparkline;

// One resource at the head of the Monitor: its label, its value in large
// figures in its health colour, a caption and the last ten minutes.
class StatTile : public QWidget {
    Q_OBJECT
public:
    StatTile(QWidget* parent = nullptr);
    void set(const TileSummary& summary, std::optional<Health> health, std::vector<double> series);

    // The value's pixel size to fit `width`: from 26 down to 70 % of it.
    static double valueSize(const QString& value, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Value;
    class Caption;
    MicroLabel* label_;
    Value* value_;
    Caption* caption_;
    Sparkline* spark_;
    struct Shown {
        TileSummary summary;
        std::optional<Health> health;
    };
    std::optional<Shown> shown_;
};

}  // namespace lumetry
