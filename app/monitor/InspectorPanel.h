#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/monitor/InspectorContent.h"

class QLabel;

namespace lumetry {

class AppQuitter;
class LiveModel;
class ScrollPanel;
class ShellState;

// The side panel that explains the selected app: what it is doing to the
// machine, its memory, CPU, processes and folder, what helps, and the
// buttons that quit it through the quitter.
class InspectorPanel : public QWidget {
    Q_OBJECT
public:
    InspectorPanel(LiveModel& live, ShellState& shell, AppQuitter& quitter, QWidget* parent = nullptr);

    static constexpr int width = 268;
    // The space on either side of its text.
    static constexpr int padding = 16;
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRefresh();

    LiveModel& live_;
    QPointer<ShellState> shell_;
    AppQuitter& quitter_;
    ScrollPanel* scroll_;
    bool queued_ = false;
    // What is shown now; an unchanged reading leaves the panel as it is.
    std::optional<std::pair<std::string, InspectorContent>> shown_;
    bool showsEmpty_ = false;
    std::vector<QLabel*> values_;  // of the sections, in order
};

}  // namespace lumetry
