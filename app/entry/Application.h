#pragma once

// The desktop application: the live model, the history recorder, the main
// window and the tray icon, then the launch sequence. One plain launch per
// user records history; a later one asks it to show its window and ends.
// "--capture" and "--status" launches run beside it without recording.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

class Application : public QObject {
    Q_OBJECT
public:
    // Needs the QApplication; `arguments` includes the program path.
    explicit Application(std::vector<std::string> arguments, QObject* parent = nullptr);
    ~Application() override;

    // Sets everything up and runs the launch steps. An exit status means the
    // process is to end at once (another Lumetry took over the launch).
    std::optional<int> start();
    MainWindow* window() const { return window_.get(); }

    // A launch that only renders or reports and never records history.
    static bool runsBeside(const std::vector<std::string>& arguments);

private:
    void bringWindowToFront();
    void showPanel();

    std::vector<std::string> arguments_;
    LiveModel* live_ = nullptr;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<SystemAppearance> system_;
    std::shared_ptr<HistoryRecorder> recorder_;
    std::unique_ptr<HistoryFeed> feed_;
    std::unique_ptr<ShellState> state_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<TrayIcon> tray_;
    QPointer<MenuBarPanel> panel_;
};

// Runs until the application quits; returns the process's exit status.
int runApplication(const std::vector<std::string>& arguments);

}  // namespace lumetry
