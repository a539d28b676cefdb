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
#include <chrono>
#include <iostream>
#include <memory>

#include "app/entry/Capture.h"
#include "app/entry/LaunchChecks.h"
#include "app/entry/LaunchSequence.h"
#include "app/entry/SingleInstance.h"
#include "app/kit/OwlMark.h"
#include "app/kit/Theme.h"
#include "app/live/AppEnvironment.h"
#include "app/live/AppearanceController.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveServices.h"
#include "app/live/LoginItem.h"
#include "app/live/Updater.h"
#include "app/live/UserDefaults.h"
#include "app/shell/HistoryFeed.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SectionScreens.h"
#include "app/shell/ShellState.h"
#include "app/shell/SystemAppearance.h"
#include "app/shell/TrayIcon.h"
#include "probe/AppDataFolder.h"
#include "probe/SystemReader.h"
#include "store/HistoryRecorder.h"

namespace lumetry {
namespace {

bool has(const std::vector<std::string>& args, const char* flag)
{
    return std::find(args.begin(), args.end(), flag) != args.end();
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

// The recorder of this run: the "--history-db" file, else the data folder's.
// A launch beside the running one opens only a file it was given, to read it.
std::shared_ptr<HistoryRecorder> openHistory(const std::vector<std::string>& args, bool beside)
{
    const bool named = has(args, "--history-db");
    if (beside && !named) return nullptr;
    std::string folder;
    if (!named) {
        try {
            folder = AppDataFolder::create(AppDataFolder::applicationSupport());
        } catch (const std::exception& e) {
            std::cerr << "Lumetry can't keep history: " << e.what() << '\n';
            return nullptr;
        }
    }
    return HistoryRecorder::create(HistoryRecorder::storePath(args, folder),
                                   HistoryRecorder::systemEnvironment(LiveServices::postToMainThread));
}

Theme::Scheme schemeFor(AppearancePreference preference, const SystemAppearance& system)
{
    switch (preference) {
        case AppearancePreference::light: return Theme::Scheme::light;
        case AppearancePreference::dark: return Theme::Scheme::dark;
        case AppearancePreference::system: break;
    }
    return system.prefersDark() ? Theme::Scheme::dark : Theme::Scheme::light;
}

void bringToFront(QWidget* window)
{
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

bool runsBeside(const std::vector<std::string>& arguments)
{
    return has(arguments, "--capture") || has(arguments, "--status");
}

int runApplication(const std::vector<std::string>& arguments)
{
    // QApplication keeps pointers into argv for its whole life.
    static std::vector<std::string> storage = arguments;
    static std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    static int argc = int(storage.size());

    QApplication app(argc, argv.data());
    QApplication::setApplicationName("Lumetry");
    QApplication::setApplicationVersion(LUMETRY_VERSION);
    QGuiApplication::setDesktopFileName("lumetry");
    QApplication::setQuitOnLastWindowClosed(false);
    const bool offscreen = QGuiApplication::platformName() == "offscreen";
    const bool beside = runsBeside(arguments);

    SingleInstance instance(SingleInstance::defaultFolder());
    if (!beside) {
        switch (instance.claim()) {
            case SingleInstance::Outcome::primary: break;
            case SingleInstance::Outcome::handedOver: return 0;
            case SingleInstance::Outcome::unreachable:
                std::cerr << "Lumetry is already running but didn't answer; try again in a moment.\n";
                return 1;
        }
    }

    const bool platformDark = app.palette().color(QPalette::Window).lightness() < 128;
    Theme::install(app);
    QApplication::setWindowIcon(applicationIcon());
    SystemAppearance system(platformDark);
    AppearanceController& appearance = AppearanceController::shared();
    const auto applyScheme = [&] { Theme::setScheme(schemeFor(appearance.preference(), system)); };
    QObject::connect(&appearance, &AppearanceController::preferenceChanged, &app, applyScheme);
    QObject::connect(&system, &SystemAppearance::changed, &app, applyScheme);
    applyScheme();

    const std::shared_ptr<HistoryRecorder> recorder = openHistory(arguments, beside);
    auto reader = std::make_shared<SystemReader>();
    LiveModel::makeShared(LiveServices::make(reader, beside ? nullptr : recorder));
    LiveModel& live = LiveModel::shared();
    HistoryFeed feed(recorder);
    ShellState state;
    const SectionContext context{.live = &live, .history = &feed, .shell = &state};

    MainWindow window(context);
    window.show();

    // The tray icon, or the window alone where no tray exists.
    TrayIcon tray;
    const bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    if (trayAvailable) tray.show();
    QPointer<QWidget> panel;
    const auto showPanel = [&](QPoint at) {
        if (!panel) panel = SectionScreens::menuBarPanel(context);
        if (!panel) return bringToFront(&window);
        const QRect screen = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at)->availableGeometry()
                                                           : QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size = panel->sizeHint();
        const int x = std::clamp(at.x() - size.width() / 2, screen.left(), screen.right() - size.width());
        const int y = std::clamp(at.y(), screen.top(), screen.bottom() - size.height());
        panel->move(x, y);
        panel->show();
        panel->raise();
        panel->activateWindow();
    };
    QObject::connect(&tray, &TrayIcon::clicked, &app, showPanel);
    QObject::connect(&tray, &TrayIcon::openWindowRequested, &app, [&] { bringToFront(&window); });
    QObject::connect(&live, &LiveModel::verdictChanged, &app, [&] {
        tray.setHealth(live.verdict() ? std::optional(live.verdict()->overall()) : std::nullopt);
    });
    QObject::connect(&instance, &SingleInstance::showRequested, &app, [&] { bringToFront(&window); });
    live.setVisibilityProbes([&] { return window.isVisible(); }, [&] { return panel && panel->isVisible(); });

    LaunchSequence::Steps steps;
    steps.ensureLoginItem = [] { LoginItem::ensureRegistered(AppEnvironment::current(), UserDefaults::standard()); };
    steps.closeMainWindow = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isWindow() && w->isVisible() && !(w->windowFlags() & Qt::FramelessWindowHint) &&
                (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)) {
                w->close();
            }
        }
    };
    steps.startUpdater = [] { Updater::shared().start(); };
    steps.scheduleCapture = [&] {
        const double now =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        Capture::scheduleIfRequested(arguments, {.live = &live, .history = &feed, .now = now});
    };
    steps.runLaunchChecks = [&] { LaunchChecks::runIfRequested(arguments, LaunchChecks::systemServices()); };
    // With no tray on a real desktop, closing the window would leave nothing to reach Lumetry by.
    steps.keepWindowWithoutTray = !trayAvailable && !offscreen;
    LaunchSequence::run(arguments, UserDefaults::standard(), steps);

    const int status = app.exec();
    delete panel.data();
    return status;
}

}  // namespace lumetry
