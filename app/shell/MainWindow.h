#pragma once

// The main window, titled "Lumetry": sidebar, top bar, the selected section's
// screen and, on Monitor and History, the side inspector, laid out by the
// window's width (ShellLayout). Screens come from SectionScreens and are made
// when their section is first shown. While it is on screen the live model
// samples every 2 seconds. A render-only window (the capture) changes nothing
// when it is shown or hidden.

#include <QWidget>

#include <map>
#include <memory>

#include "app/section/SectionContext.h"
#include "app/shell/AppSection.h"
#include "app/shell/ShellLayout.h"

namespace lumetry {

class Sidebar;
class ShellState;
class SpotlightTourModel;
class SpotlightTourOverlay;
class TopBar;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 1180;
    static constexpr int defaultHeight = 726;

    // `context.shell` may be null: the window then keeps its own state.
    // `tour` is the first-run tour over the window; none: no tour.
    explicit MainWindow(SectionContext context, SpotlightTourModel* tour = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    const SectionContext& context() const { return context_; }
    AppSection section() const { return section_; }
    void setSection(AppSection section);
    const ShellLayout& shellLayout() const { return layout_; }
    Sidebar* sidebar() const { return sidebar_; }
    TopBar* topBar() const { return topBar_; }
    // The screen and inspector on show; the inspector is null when hidden.
    QWidget* currentScreen() const;
    QWidget* currentInspector() const;
    // The first-run tour over the window while it is shown, else null.
    SpotlightTourOverlay* tourOverlay() const { return tourOverlay_; }

    // "Reading…" before the first verdict, else its short status.
    static QString statusText(const LiveModel* live);

signals:
    // Once, after the window's first paint was handed to the screen.
    void firstPainted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab goes through the window as it reads: the sidebar, the top bar, the
    // section's screen, then its inspector.
    bool focusNextPrevChild(bool next) override;

private:
    void refreshStatus();
    void relayout();
    void refreshTour();
    void retargetTour();

    SectionContext context_;
    SpotlightTourModel* tour_;
    std::unique_ptr<ShellState> ownState_;
    AppSection section_ = AppSection::monitor;
    ShellLayout layout_;
    Sidebar* sidebar_;
    TopBar* topBar_;
    std::map<AppSection, QWidget*> screens_;
    std::map<AppSection, QWidget*> inspectors_;
    SpotlightTourOverlay* tourOverlay_ = nullptr;
    int tourIndex_ = -1;
    bool painted_ = false;
};

}  // namespace lumetry
