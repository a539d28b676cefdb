#include "app/live/Feedback.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QSysInfo>

#include "app/live/Updater.h"
#include "app/live/UserDefaults.h"

namespace lumetry::Feedback {
namespace {

// The running kernel's version as three numbers ("6.1.0-18-amd64" -> 6, 1, 0).
void systemVersion(int& major, int& minor, int& patch)
{
    major = minor = patch = 0;
    static const QRegularExpression numbers("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?");
    const auto match = numbers.match(QSysInfo::kernelVersion());
    if (!match.hasMatch()) return;
    major = match.captured(1).toInt();
    minor = match.captured(2).toInt();
    patch = match.captured(3).toInt();
}

}  // namespace

QString address(const UserDefaults& defaults)
{
    const QString stored = defaults.stringValue(addressKey).trimmed();
    return stored.isEmpty() ? QString(defaultAddress) : stored;
}

QUrl mailURL(const QString& address, const QString& appVersion, int major, int minor, int patch)
{
    const QString subject = "Lumetry " + appVersion + " feedback";
    const QString body = "\n\n\nLumetry " + appVersion + ", Linux " + QString::number(major) + "." +
                         QString::number(minor) + "." + QString::number(patch) + "\n";
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(address, "@") +
                               "?subject=" + QUrl::toPercentEncoding(subject) +
                               "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

void compose()
{
    int major = 0, minor = 0, patch = 0;
    systemVersion(major, minor, patch);
    const QUrl url =
        mailURL(address(UserDefaults::standard()), Updater::shared().currentVersion(), major, minor, patch);
    if (url.isValid()) QDesktopServices::openUrl(url);
}

}  // namespace lumetry::Feedback
