#pragma once

// The desktop application: the live model, the history recorder, the main
// window and the tray icon, then the launch sequence. One plain launch per
// user records history; a later one asks it to show its window and ends.
// A "--status" launch is such a launch plus its status file when it is the
// only Lumetry, and reports beside the running one otherwise; "--capture"
// always runs beside, reading only and never recording.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/section/SectionContext.h"

namespace lumetry {

class HistoryFeed;
class HistoryRecorder;
class LiveModel;
class MainWindow;
class MenuBarPanel;
class ShellState;
class SingleInstance;
class SystemAppearance;
class TrayIcon;
class WindowWarmUp;

class Application : public QObject {
    Q_OBJECT
public:
    // Needs the QApplication; `arguments` includes the program path.
    explicit Application(std::vector<std::string> arguments, QObject* parent = nullptr);
    ~Application() override;

    // Sets everything up and runs the launch steps. An exit status means the
    // process is to end at once (another Lumetry took over the launch).
    std::optional<int> start();
    // Null until the window is first asked for: a later launch at rest never builds it.
    MainWindow* window() const { return window_.get(); }

    enum class Role {
        primary,      // records history, holds the single-instance lock, shows the tray icon
        beside,       // renders or reports only: no lock, no recording
        handedOver,   // the running one was asked for its window; this process ends
        unreachable,  // another holds the lock but did not answer: the instance says which
        refused,      // a lock's place can't be used: the instance says why
    };
    // The single instance of a launch: this user's folders, and beside the
    // history file the launch records into.
    static std::unique_ptr<SingleInstance> singleInstance(const std::vector<std::string>& arguments);
    // The part this launch plays, claiming `instance` when it is to be the primary one.
    static Role role(const std::vector<std::string>& arguments, SingleInstance& instance);

private:
    MainWindow& mainWindow();
    void bringWindowToFront();
    void showPanel();

    std::vector<std::string> arguments_;
    std::unique_ptr<WindowWarmUp> warmUp_;
    LiveModel* live_ = nullptr;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<SystemAppearance> system_;
    std::shared_ptr<HistoryRecorder> recorder_;
    std::unique_ptr<HistoryFeed> feed_;
    std::unique_ptr<ShellState> state_;
    SectionContext context_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<TrayIcon> tray_;
    QPointer<MenuBarPanel> panel_;
};

// What a start without a display prints before it exits with status 1.
inline constexpr const char* noDesktopLine =
    "Lumetry needs a graphical desktop (X11 or Wayland) and found none here; lumetry --check works without one.";

// Runs until the application quits; returns the process's exit status.
int runApplication(const std::vector<std::string>& arguments);

}  // namespace lumetry
