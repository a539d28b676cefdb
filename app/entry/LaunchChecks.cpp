/*
 * Writes a short text description of a launch to the file named on the command line. The test
 * notification, if wanted, is posted first, then a timer starts; when it fires, the login item,
 * notification word and window count are gathered and written. The word comes back through a
 * callback, so the file is written inside that callback. A test outcome that misses the timer
 * makes a second write. The timer and the callbacks share one Run, kept alive by the shared
 * pointers they hold, and need a running event loop.
 */
#include "app/entry/LaunchChecks.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "app/live/AppEnvironment.h"
#include "app/live/Notifier.h"

namespace lumetry::LaunchChecks {
namespace {

constexpr const char* notificationsName = "org.freedesktop.Notifications";

// One run's shared state, held by the timer and the notification callback.
struct Run {
    QString path;
    bool testRequested = false;
    // Empty until the post completes, and throughout when no test was asked for.
    std::optional<QString> test;
    // Set once the timer has written "pending"; it tells the post's completion that the file must
    // be written again.
    bool pending = false;
    Services services;
};

// The login item and the window count are read when the notification word arrives, not when it is
// asked for, so all the lines describe about the same moment.
void writeResolved(const std::shared_ptr<Run>& run)
{
    run->services.notificationWord([run](QString word) {
        write(run->path, statusText(loginItemWord(run->services.loginItemStatus()), word,
                                    run->services.visibleWindows(), run->test));
    });
}

// Asks the bus whether a notification server runs or can be started.
void askBus(const QString& method, std::function<void(std::optional<QVariant>)> answer)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Even without a bus the answer goes through the event loop, so the callback never runs
        // inside askBus itself.
        QTimer::singleShot(0, [answer] { answer(std::nullopt); });
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method);
    // Only this method takes the name as an argument; ListActivatableNames is called with none.
    if (method == "NameHasOwner") call << QString(notificationsName);
    // The call gives up after 3000 ms and finishes with an error reply, so the callback is still
    // answered. The watcher deletes itself then; the application as parent frees one still waiting
    // at exit.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [answer](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            answer(std::nullopt);
        else
            answer(reply.arguments().first());
    });
}

}  // namespace

QString loginItemWord(LoginItemStatus status)
{
    switch (status) {
        case LoginItemStatus::notRegistered: return "notRegistered";
        case LoginItemStatus::enabled: return "enabled";
        case LoginItemStatus::requiresApproval: return "requiresApproval";
        case LoginItemStatus::notFound: return "notFound";
    }
    // Reached only by a value outside the cases above. With no default in the switch, a compiler
    // can warn when a status is added.
    return "unknown";
}

QString statusText(const QString& loginItem, const QString& notifications, int windowsVisible,
                   const std::optional<QString>& test)
{
    QString text = "login-item: " + loginItem + "\n" + "notifications: " + notifications + "\n" +
                   "windows-visible: " + QString::number(windowsVisible) + "\n";
    if (test) text += "test-notification: " + *test + "\n";
    return text;
}

void write(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(text.toUtf8());
    file.commit();
}

void runIfRequested(const std::vector<std::string>& arguments, Services services)
{
    const auto at = std::find(arguments.begin(), arguments.end(), "--status");
    if (at == arguments.end() || at + 1 == arguments.end()) return;
    auto run = std::make_shared<Run>();
    // Made absolute now because the write comes seconds later, when a relative path could mean
    // another folder.
    run->path = QDir::current().absoluteFilePath(QString::fromStdString(*(at + 1)));
    run->testRequested = std::find(arguments.begin(), arguments.end(), "--test-notification") != arguments.end();
    run->services = std::move(services);

    if (run->testRequested) {
        // Posted before the timer starts, so the outcome has the whole delay to arrive. The
        // completion may also run at once: `pending` is still false then, and it only stores the
        // word for the timer to write.
        run->services.post(testTitle, testBody, [run](const NotificationResult& result) {
            run->test = result == NotificationResult::delivered() ? "delivered" : "not delivered";
            // Written already with "pending": write again with the outcome.
            if (run->pending) writeResolved(run);
        });
    }
    QTimer::singleShot(run->services.delayMs, [run] {
        // With no outcome yet, both words are "pending" and the bus isn't asked. If the completion
        // never comes, the file keeps this text.
        if (run->testRequested && !run->test) {
            run->pending = true;
            write(run->path, statusText(loginItemWord(run->services.loginItemStatus()), "pending",
                                        run->services.visibleWindows(), QString("pending")));
            return;
        }
        writeResolved(run);
    });
}

Services systemServices()
{
    Services s;
    s.loginItemStatus = [] { return LoginItem::status(AppEnvironment::current()); };
    // "authorized" when a notification server runs or the bus can start one;
    // Linux has no per-application permission to be asked or refused.
    s.notificationWord = [](std::function<void(QString)> done) {
        askBus("NameHasOwner", [done](std::optional<QVariant> owned) {
            if (owned && owned->toBool()) return done("authorized");
            // Reached after a "no" and after a failed question alike. A server that isn't running
            // but can be started gives "authorized" here; without a bus both answers are empty and
            // the word is "unknown".
            askBus("ListActivatableNames", [done](std::optional<QVariant> names) {
                const bool activatable = names && names->toStringList().contains(notificationsName);
                done(activatable ? "authorized" : "unknown");
            });
        });
    };
    s.visibleWindows = [] {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            if (!w->isVisible() || !w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen)) continue;
            // Popups and tooltips have other types, and a frameless window has no title bar: a
            // main window with an open menu counts as 1.
            if ((type != Qt::Window && type != Qt::Dialog) || (w->windowFlags() & Qt::FramelessWindowHint)) continue;
            ++count;
        }
        return count;
    };
    s.post = [](const QString& title, const QString& body, std::function<void(const NotificationResult&)> done) {
        Notifier::shared().post(title, body, std::move(done));
    };
    return s;
}

}  // namespace lumetry::LaunchChecks
