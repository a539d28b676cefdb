#include "app/shell/SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>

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

// What the platform theme says now. Our palette replaced the application's,
// so the platform's own is looked at by putting it back for a moment.
bool platformPaletteIsDark()
{
    const QPalette ours = QGuiApplication::palette();
    const QPalette tips = QToolTip::palette();
    QGuiApplication::setPalette(QPalette());
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    QGuiApplication::setPalette(ours);
    QToolTip::setPalette(tips);
    return dark;
}

}  // namespace

SystemAppearance::SystemAppearance(bool platformPrefersDark, QObject* parent)
    : SystemAppearance(platformPrefersDark, QDBusConnection::sessionBus(), parent)
{}

SystemAppearance::SystemAppearance(bool platformPrefersDark, QDBusConnection bus, QObject* parent)
    : QObject(parent), platformPrefersDark_(platformPrefersDark)
{
    followPlatform();
    if (!bus.isConnected()) return;
    // QtDBus matches the slot's parameters by type name, and nothing may have
    // named QDBusVariant yet in a fresh process: without this the
    // subscription fails quietly and only the first reading counts.
    qRegisterMetaType<QDBusVariant>();
    if (!bus.connect(portalService, portalPath, portalInterface, "SettingChanged", this,
                     SLOT(settingChanged(QString, QString, QDBusVariant))))
        qWarning("Lumetry can't follow the desktop's light or dark setting: %s", qPrintable(bus.lastError().message()));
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

void SystemAppearance::followPlatform()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(app->styleHints(), &QStyleHints::colorSchemeChanged, this, [this](Qt::ColorScheme) { readPlatform(); });
#endif
    // A platform theme that changes reports it to every window at once: read it
    // once, after the palette it brings is in place.
    app->installEventFilter(this);
}

bool SystemAppearance::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ThemeChange && !platformReadQueued_) {
        platformReadQueued_ = true;
        QTimer::singleShot(0, this, &SystemAppearance::readPlatform);
    }
    return QObject::eventFilter(watched, event);
}

void SystemAppearance::readPlatform()
{
    platformReadQueued_ = false;
    bool dark = platformPaletteIsDark();
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme(); scheme != Qt::ColorScheme::Unknown)
        dark = scheme == Qt::ColorScheme::Dark;
#endif
    const bool before = prefersDark();
    platformPrefersDark_ = dark;
    if (prefersDark() != before) emit changed();
}

void SystemAppearance::apply(std::optional<bool> portal)
{
    const bool before = prefersDark();
    portal_ = portal;
    if (prefersDark() != before) emit changed();
}

}  // namespace lumetry

#include "moc_SystemAppearance.cpp"
