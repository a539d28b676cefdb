#pragma once

#include <QWidget>

#include <functional>

#include "app/monitor/PanelContent.h"

namespace lumetry {

class GhostButton;
class ThemedLabel;

// One app under "Using the most" in the tray panel: its dot, its name (and
// detail where both fit), and its value, or a Quit button while hovered when
// the app may be quit. Such a row also takes the keyboard: with the focus it
// shows its ring and the Quit button, which Return, Enter or Space press.
class ContributorRow : public QWidget {
    Q_OBJECT
public:
    ContributorRow(PanelContent::Row row, QWidget* parent = nullptr);

    const PanelContent::Row& row() const { return row_; }
    // Hovered rows of apps that may be quit show the Quit button.
    void setHovered(bool hovered);
    bool showsQuit() const;

    // Whether the detail is shown beside the name in `width` pixels.
    static bool detailFits(const QString& name, const QString& detail, int width);

signals:
    void entered(const std::string& appID);
    void left(const std::string& appID);
    void quitRequested(const AppUsage& app);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Name;
    PanelContent::Row row_;
    ThemedLabel* value_;
    GhostButton* quit_ = nullptr;
};

}  // namespace lumetry
