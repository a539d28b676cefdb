#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/monitor/PanelFooter.h"

namespace lumetry {

class AppQuitter;
class ContributorRow;
class HistoryFeed;
class LiveModel;
class ScrollPanel;
class StatusPill;
class UpdateBanner;
class Updater;

// What opens under the tray icon: the health rings, the lead problem with the
// apps behind it and a Quit button on hover, the outcome of the last quit,
// advice, battery use, a note when history has stopped, tips, an update offer
// and the menu rows. It only reads the live model, the quitter and the
// history's failure, and tells the live model while it is on
// screen so that readings come every 2 seconds. Tab, Up and Down go through
// the apps that may be quit, the update offer and the menu rows; as readings
// re-rank the apps the keyboard stays with the app it is on.
class MenuBarPanel : public QWidget {
    Q_OBJECT
public:
    struct Options {
        PanelFooter::Actions actions;
        Updater* updater = nullptr;
        // Its failure, once history has stopped, is said under the verdict.
        HistoryFeed* history = nullptr;
        // For the capture: a plain widget that never touches the live model's flags.
        bool renderOnly = false;
    };
    MenuBarPanel(LiveModel& live, AppQuitter& quitter, Options options, QWidget* parent = nullptr);
    ~MenuBarPanel() override;

    static constexpr int width = 288;
    static constexpr int minBody = 40, maxBody = 440;
    // The body's height for content of `contentHeight` pixels.
    static int bodyHeight(int contentHeight);

    // Opens beside the tray icon's rectangle (in global coordinates) on its
    // screen, or at the pointer when the tray gives none; a second call while
    // open closes it, as does the click on the icon that closed the popup.
    void toggle(const QRect& iconGeometry);
    void popUp(const QRect& iconGeometry);
    // Where a panel of `size` goes for an icon rectangle and a screen's free
    // area: below a top tray, above a bottom one, beside a side one, centred
    // on the icon along the tray, inside the area and never over the icon.
    static QPoint placement(const QRect& iconGeometry, const QPoint& pointer, const QRect& available,
                            const QSize& size);

    // The body as built now, for tests and the capture.
    const std::vector<ContributorRow*>& contributorRows() const { return rows_; }
    std::optional<std::string> hovered() const { return hovered_; }
    PanelFooter* footer() const { return footer_; }
    // Where Tab stops, in order.
    std::vector<QWidget*> keyboardStops() const;
    // Builds the body again from the models at once.
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void scheduleRebuild();
    // Moves the panel beside the icon it opened at, for its current size.
    void place();
    void setHovered(std::optional<std::string> appID);
    void act(const std::function<void()>& action);

    LiveModel& live_;
    QPointer<AppQuitter> quitter_;
    Options options_;
    QPointer<HistoryFeed> history_;
    bool historyStopped_ = false;  // as last drawn
    StatusPill* pill_;
    ScrollPanel* body_;
    UpdateBanner* banner_;
    PanelFooter* footer_;
    std::vector<ContributorRow*> rows_;
    std::optional<std::string> hovered_;
    bool rebuildQueued_ = false;
    // The body's height while open, from its first reading on; 0 when closed.
    int openBody_ = 0;
    // Set only when a press outside closed the popup: the one close whose
    // press may reach the tray icon next.
    QElapsedTimer hiddenAt_;
    bool pressedOutside_ = false;
    QRect anchor_;
    QPoint anchorPointer_;
};

}  // namespace lumetry
