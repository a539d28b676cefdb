#include "app/space/SpaceText.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "app/live/AppNames.h"
#include "app/space/StorageText.h"
#include "core/base/PathParts.h"

namespace lumetry::SpaceText {

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QString displayName(const SizeNode& node)
{
    if (StorageText::looksLikeAppID(node.name)) {
        if (auto name = AppNames::name(text(node.name))) return *name;
    }
    return text(node.name);
}

QString menuText(const QString& value)
{
    QString escaped = value;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString tooltip(const QString& value)
{
    if (value.isEmpty()) return value;
    return QStringLiteral("<qt>") + value.toHtmlEscaped() + QStringLiteral("</qt>");
}

QByteArray fileUri(std::string_view path)
{
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return QByteArrayLiteral("file://") + bytes.toPercentEncoding("/");
}

void reveal(const std::string& path)
{
    // Nothing to show on a platform without a screen (tests, captures).
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromLatin1(fileUri(path))} << QString();
    const QUrl folder = QUrl::fromEncoded(fileUri(std::string(PathParts::parent(path))));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    // Without a file manager that answers, open the folder instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* w) {
        if (w->isError()) QDesktopServices::openUrl(folder);
        w->deleteLater();
    });
}

}  // namespace lumetry::SpaceText
