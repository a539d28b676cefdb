/*
 * Sends desktop notifications as asynchronous D-Bus calls, so the caller isn't blocked while the
 * server works. A post first learns whether the server reads markup, keeps the answer in
 * serverReadsMarkup_ and then hands over to the Notify call; once an answer is stored, later posts
 * skip the question. Each call has a watcher that handles its reply and is then deleted.
 */
#include "app/live/Notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "app/live/AppEnvironment.h"

namespace lumetry {
namespace {

const char* notificationsService = "org.freedesktop.Notifications";
const char* notificationsPath = "/org/freedesktop/Notifications";
const char* notificationsInterface = "org.freedesktop.Notifications";

void finish(const Notifier::Completion& completion, const NotificationResult& result)
{
    if (completion) completion(result);
}

}  // namespace

Notifier& Notifier::shared()
{
    static Notifier* notifier = new Notifier(QDBusConnection::sessionBus(), AppEnvironment::current().installed);
    return *notifier;
}

Notifier::Notifier(const QDBusConnection& bus, bool installed, QObject* parent)
    : QObject(parent), bus_(bus), installed_(installed)
{}

void Notifier::post(const QString& title, const QString& body, Completion completion)
{
    if (!installed_ || !bus_.isConnected()) {
        finish(completion, NotificationResult::failed("Lumetry isn't running as an app"));
        return;
    }
    // Tests whether an answer is stored, not what it says: a stored false goes this way too.
    if (serverReadsMarkup_) {
        send(title, body, std::move(completion));
        return;
    }
    // Ask once whether the server reads markup in bodies.
    const QDBusMessage ask = QDBusMessage::createMethodCall(notificationsService, notificationsPath,
                                                            notificationsInterface, "GetCapabilities");
    // Posts made before the first answer each ask for themselves. The watcher is a child of the
    // notifier, so if the notifier is destroyed first, the completion never runs.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, body, completion = std::move(completion)](QDBusPendingCallWatcher* w) {
                QDBusPendingReply<QStringList> reply = *w;
                w->deleteLater();
                // Without an answer this post escapes, the safe side, and the
                // next one asks again: the server may not have been up yet.
                if (!serverReadsMarkup_ && !reply.isError()) {
                    serverReadsMarkup_ = reply.value().contains("body-markup");
                }
                send(title, body, completion);
            });
}

void Notifier::send(const QString& title, const QString& body, Completion completion)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(notificationsService, notificationsPath, notificationsInterface, "Notify");
    const QVariantMap hints{
        {"desktop-entry", QString("lumetry")},
        {"urgency", QVariant::fromValue<uchar>(1)},
        {"sound-name", QString("message-new-instant")},
    };
    // The casts fix the D-Bus types Notify expects. Id 0 asks for a new notification and -1 leaves
    // the display time to the server. With no answer stored the body is escaped, so "a < b" goes
    // out as "a &lt; b"; the title is sent as it is.
    call << QString("Lumetry") << uint(0) << QString("lumetry") << title
         << (serverReadsMarkup_.value_or(true) ? body.toHtmlEscaped() : body) << QStringList() << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [completion = std::move(completion)](QDBusPendingCallWatcher* w) {
                QDBusPendingReply<uint> reply = *w;
                w->deleteLater();
                // A reply that doesn't carry a uint counts as an error here too.
                if (reply.isError())
                    finish(completion, NotificationResult::failed(reply.error().message()));
                else
                    finish(completion, NotificationResult::delivered());
            });
}

}  // namespace lumetry

#include "moc_Notifier.cpp"
