#include "app/shell/SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace lumetry {
namespace {

const char* portalService = "org.freedesktop.portal.Desktop";
const char* portalPath = "/org/freedesktop/portal/desktop";
const char* portalInterface = "org.freedesktop.portal.Settings";

// The portal wraps the value in one or two variants.
std::optional<unsigned> unwrap(QVariant v)
{
    for (int i = 0; i < 3 && v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>(); ++i) {
        v = v.value<QDBusVariant>().variant();
    }
    bool ok = false;
    const unsigned value = v.toUInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

SystemAppearance::SystemAppearance(bool platformPrefersDark, QObject* parent)
    : SystemAppearance(platformPrefersDark, QDBusConnection::sessionBus(), parent)
{}

SystemAppearance::SystemAppearance(bool platformPrefersDark, QDBusConnection bus, QObject* parent)
    : QObject(parent), platformPrefersDark_(platformPrefersDark)
{
    if (!bus.isConnected()) return;
    bus.connect(portalService, portalPath, portalInterface, "SettingChanged", this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, "Read");
    read << QString("org.freedesktop.appearance") << QString("color-scheme");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QDBusVariant> reply = *w;
        w->deleteLater();
        if (reply.isError()) return;
        if (const auto value = unwrap(QVariant::fromValue(reply.value()))) apply(isDarkValue(*value));
    });
}

void SystemAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group != "org.freedesktop.appearance" || key != "color-scheme") return;
    if (const auto v = unwrap(QVariant::fromValue(value))) apply(isDarkValue(*v));
}

void SystemAppearance::apply(std::optional<bool> portal)
{
    const bool before = prefersDark();
    portal_ = portal;
    if (prefersDark() != before) emit changed();
}

}  // namespace lumetry

#include "moc_SystemAppearance.cpp"
