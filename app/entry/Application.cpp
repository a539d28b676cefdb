#include "app/entry/Application.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <memory>
#include <utility>

#include "app/entry/Capture.h"
#include "app/entry/LaunchChecks.h"
#include "app/entry/LaunchRefusal.h"
#include "app/entry/LaunchSequence.h"
#include "app/entry/QuitSignals.h"
#include "app/entry/SingleInstance.h"
#include "app/kit/KeyboardInput.h"
#include "app/kit/OwlMark.h"
#include "app/kit/PostTo.h"
#include "app/kit/StartTrace.h"
#include "app/kit/Theme.h"
#include "app/kit/WindowWarmUp.h"
#include "app/live/AppEnvironment.h"
#include "app/live/AppearanceController.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveServices.h"
#include "app/live/LoginItem.h"
#include "app/live/Updater.h"
#include "app/live/UserDefaults.h"
#include "app/monitor/MenuBarPanel.h"
#include "app/section/HistoryFeed.h"
#include "app/section/ShellState.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SchemeFollower.h"
#include "app/shell/SectionScreens.h"
#include "app/shell/SpotlightTourModel.h"
#include "app/shell/SystemAppearance.h"
#include "app/shell/TrayIcon.h"
#include "probe/AppDataFolder.h"
#include "probe/SystemReader.h"
#include "probe/WallClock.h"
#include "store/HistoryRecorder.h"

namespace lumetry {
namespace {

bool has(const std::vector<std::string>& args, const char* flag)
{
    return std::find(args.begin(), args.end(), flag) != args.end();
}

// Qt ends the process with SIGABRT when no platform plugin starts (no
// display, a login over SSH). While the QApplication is made, its messages
// wait here: a failed start prints one line of ours and exits 1 instead.
std::vector<QString>& startMessages()
{
    static std::vector<QString> messages;
    return messages;
}

void onStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        std::cerr << noDesktopLine << std::endl;
        std::_Exit(1);
    }
    startMessages().push_back(qFormatLogMessage(type, context, message));
    if (type == QtFatalMsg) {
        for (const QString& line : startMessages()) std::cerr << line.toStdString() << '\n';
        std::cerr.flush();
    }
}

// The owl on a transparent square, for the window and the task bar.
QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        OwlMark::paint(p, QRectF(0, 0, size, size));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The file this launch records into: the "--history-db" file, else the data
// folder's; none without a home.
std::string historyFile(const std::vector<std::string>& args)
{
    const std::string support = AppDataFolder::applicationSupport();
    if (support.empty() && !has(args, "--history-db")) return {};
    return HistoryRecorder::storePath(args, AppDataFolder::url(support));
}

// What closed history for the run, on standard error as on screen.
void sayHistoryClosed(const std::string& why) { std::cerr << "Lumetry can't keep history: " << why << std::endl; }

// The recorder of this run, of historyFile(args). A launch beside the running
// one opens only a file it was given, to read it.
std::shared_ptr<HistoryRecorder> openHistory(const std::vector<std::string>& args, bool beside)
{
    const bool named = has(args, "--history-db");
    if (beside && !named) return nullptr;
    if (!named) {
        try {
            AppDataFolder::create(AppDataFolder::applicationSupport());
        } catch (const std::exception& e) {
            sayHistoryClosed(e.what());
            return nullptr;
        }
    }
    return HistoryRecorder::create(historyFile(args), HistoryRecorder::systemEnvironment(postTo(qApp)));
}

void bringToFront(QWidget* window)
{
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

std::unique_ptr<SingleInstance> Application::singleInstance(const std::vector<std::string>& arguments)
{
    return std::make_unique<SingleInstance>(SingleInstance::defaultFolders(), historyFile(arguments));
}

Application::Role Application::role(const std::vector<std::string>& arguments, SingleInstance& instance)
{
    if (has(arguments, "--capture")) return Role::beside;
    // A status report starts as usual when nothing runs, and never disturbs the one that does.
    if (has(arguments, "--status")) {
        if (instance.claimIfFree()) return Role::primary;
        return instance.problem().isEmpty() ? Role::beside : Role::refused;
    }
    switch (instance.claim()) {
        case SingleInstance::Outcome::primary: return Role::primary;
        case SingleInstance::Outcome::handedOver: return Role::handedOver;
        case SingleInstance::Outcome::unreachable: break;
        case SingleInstance::Outcome::refused: return Role::refused;
    }
    return Role::unreachable;
}

Application::Application(std::vector<std::string> arguments, QObject* parent)
    : QObject(parent), arguments_(std::move(arguments))
{}

Application::~Application()
{
    // The live model outlives us: it must not ask a window that is gone.
    if (live_) live_->setVisibilityProbes(nullptr, nullptr);
    delete panel_.data();
}

MainWindow& Application::mainWindow()
{
    if (!window_) window_ = std::make_unique<MainWindow>(context_, &SpotlightTourModel::shared());
    return *window_;
}

void Application::bringWindowToFront() { bringToFront(&mainWindow()); }

void Application::showPanel()
{
    if (!panel_)
        panel_ = qobject_cast<MenuBarPanel*>(SectionScreens::menuBarPanel(context_, [this] { bringWindowToFront(); }));
    if (!panel_) return bringWindowToFront();
    // Beside the icon on the icon's screen, at the size the panel opens with.
    panel_->toggle(tray_->geometry());
}

std::optional<int> Application::start()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const bool offscreen = QGuiApplication::platformName() == "offscreen";
    // What a window about to open takes long to make is made meanwhile.
    if (LaunchSequence::opensWindow(arguments_, UserDefaults::standard())) warmUp_ = std::make_unique<WindowWarmUp>();
    instance_ = singleInstance(arguments_);
    const Role role = Application::role(arguments_, *instance_);
    switch (role) {
        case Role::primary:
        case Role::beside: break;
        case Role::handedOver: return 0;
        case Role::unreachable:
        case Role::refused:
            QuitSignals::release();
            return LaunchRefusal::refuse(instance_->problem(), std::cerr, 1, LaunchRefusal::showsWindow(arguments_));
    }
    const bool beside = role == Role::beside;

    StartTrace::mark("single instance claimed");
    const bool platformDark = app->palette().color(QPalette::Window).lightness() < 128;
    Theme::install(*app);
    system_ = std::make_unique<SystemAppearance>(platformDark);
    new SchemeFollower(AppearanceController::shared(), *system_, system_.get());
    StartTrace::mark("theme and appearance");

    recorder_ = openHistory(arguments_, beside);
    auto reader = std::make_shared<SystemReader>();
    LiveModel::makeShared(LiveServices::make(reader, beside ? nullptr : recorder_));
    LiveModel& live = LiveModel::shared();
    live_ = &live;
    StartTrace::mark("history queued, live model made");
    feed_ = std::make_unique<HistoryFeed>(recorder_);
    if (recorder_)
        connect(feed_.get(), &HistoryFeed::changed, this, [this, said = false]() mutable {
            if (said || !recorder_->failure()) return;
            said = true;
            sayHistoryClosed(*recorder_->failure());
        });
    state_ = std::make_unique<ShellState>();
    context_ = {.live = &live, .history = feed_.get(), .shell = state_.get()};

    // The tray icon, or the window alone where no tray exists.
    // The tray is drawn by the desktop, so the icon takes the desktop's scheme.
    const auto traysScheme = [this] { return system_->prefersDark() ? Theme::Scheme::dark : Theme::Scheme::light; };
    tray_ = std::make_unique<TrayIcon>(traysScheme());
    connect(system_.get(), &SystemAppearance::changed, tray_.get(),
            [this, traysScheme] { tray_->setTrayScheme(traysScheme()); });
    const bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    connect(tray_.get(), &TrayIcon::clicked, this, &Application::showPanel);
    connect(tray_.get(), &TrayIcon::openWindowRequested, this, &Application::bringWindowToFront);
    connect(&live, &LiveModel::verdictChanged, this, [this, &live] {
        tray_->setHealth(live.verdict() ? std::optional(live.verdict()->overall()) : std::nullopt);
    });
    // Until then the panel and the window say "Reading…".
    if (StartTrace::enabled())
        connect(&live, &LiveModel::verdictChanged, this, [&live, said = false]() mutable {
            if (said || !live.verdict()) return;
            said = true;
            StartTrace::mark("first reading");
        });
    connect(instance_.get(), &SingleInstance::showRequested, this, &Application::bringWindowToFront);
    StartTrace::mark("tray icon made");
    live.setVisibilityProbes([this] { return window_ && window_->isVisible(); },
                             [this] { return panel_ && panel_->isVisible(); });

    LaunchSequence::Steps steps;
    steps.ensureLoginItem = [] { LoginItem::ensureRegistered(AppEnvironment::current(), UserDefaults::standard()); };
    steps.showMainWindow = [this] {
        mainWindow().show();
        StartTrace::mark("main window made and shown");
    };
    steps.startUpdater = [] { Updater::shared().start(); };
    steps.scheduleCapture = [this, &live] {
        Capture::scheduleIfRequested(arguments_,
                                     {.live = &live, .history = feed_.get(), .now = WallClock::now().secondsSince1970});
    };
    steps.runLaunchChecks = [this] { LaunchChecks::runIfRequested(arguments_, LaunchChecks::systemServices()); };
    // With no tray on a real desktop, closing the window would leave nothing to reach Lumetry by.
    steps.keepWindowWithoutTray = !trayAvailable && !offscreen;
    LaunchSequence::run(arguments_, UserDefaults::standard(), steps);
    StartTrace::mark("launch sequence run");

    // The window's icon in all its sizes and the tray icon's own window cost
    // more than the window's first paint, which they are not part of: they
    // follow it, or come at once when the window is not on screen, and in any
    // case within two seconds (a window never exposed is never painted).
    auto decorated = std::make_shared<bool>(false);
    const auto decorate = [this, trayAvailable, decorated] {
        if (std::exchange(*decorated, true)) return;
        QApplication::setWindowIcon(applicationIcon());
        if (trayAvailable) tray_->show();
        // Its work is done: the window has painted, the icons are drawn.
        warmUp_.reset();
        StartTrace::mark("window icon and tray icon");
    };
    if (window_ && window_->isVisible())
        connect(window_.get(), &MainWindow::firstPainted, this, decorate, Qt::SingleShotConnection);
    else
        decorate();
    QTimer::singleShot(2000, this, decorate);
    return std::nullopt;
}

int runApplication(const std::vector<std::string>& arguments)
{
    // QApplication keeps pointers into argv for its whole life.
    static std::vector<std::string> storage = arguments;
    static std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    static int argc = int(storage.size());

    StartTrace::mark("entry");
    // A signal from here on waits for the event loop, whatever start-up is doing then.
    QuitSignals::catchThem();
    qInstallMessageHandler(onStartMessage);
    QApplication app(argc, argv.data());
    qInstallMessageHandler(nullptr);
    for (const QString& line : startMessages()) std::cerr << line.toStdString() << '\n';
    startMessages().clear();
    StartTrace::mark("QApplication made");
    QApplication::setApplicationName("Lumetry");
    QApplication::setApplicationVersion(LUMETRY_VERSION);
    QGuiApplication::setDesktopFileName("lumetry");
    QApplication::setQuitOnLastWindowClosed(false);
    KeyboardInput::install();
    Application application(arguments);
    const auto early = application.start();
    if (!early) QuitSignals::quitWith(&app, [] { QApplication::quit(); });
    const int status = early ? *early : app.exec();
    LiveModel::closeShared();
    return status;
}

}  // namespace lumetry

#include "moc_Application.cpp"
