/*
 * Builds a mail draft carrying the application and kernel versions and hands it to the desktop as
 * a mailto URL. composeOrExplain is the full path: it tries compose and, when that returns false,
 * shows a sheet with the address to copy. Both steps take the address from the same setting, so
 * the sheet names the one the draft would have used.
 */
#include "app/live/Feedback.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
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
    // Anchored at the start, with the second and third numbers optional; a missing one is captured
    // as empty text and reads as 0, so "6.1-rc2" gives 6, 1, 0.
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
    // The text is trimmed first, so a setting of blanks alone also falls back to the default.
    return stored.isEmpty() ? QString(defaultAddress) : stored;
}

QUrl mailURL(const QString& address, const QString& appVersion, int major, int minor, int patch)
{
    const QString subject = "Lumetry " + appVersion + " feedback";
    const QString body = "\n\n\nLumetry " + appVersion + ", Linux " + QString::number(major) + "." +
                         QString::number(minor) + "." + QString::number(patch) + "\n";
    // Each value is encoded before joining, so the only bare "?" and "&" are the URL's own
    // separators: a version "1&2" goes in as "1%262".
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(address, "@") +
                               "?subject=" + QUrl::toPercentEncoding(subject) +
                               "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

bool compose()
{
    int major = 0, minor = 0, patch = 0;
    systemVersion(major, minor, patch);
    const QUrl url =
        mailURL(address(UserDefaults::standard()), Updater::shared().currentVersion(), major, minor, patch);
    return url.isValid() && QDesktopServices::openUrl(url);
}

ConfirmSheet::Content noMailApp(const QString& address)
{
    return {.title = "No mail app opened",
            .sentences = {"This desktop has no app set up for email links, so Lumetry couldn't start a draft. Write "
                          "to " +
                          address + " from the mail you use."},
            .action = "Copy address",
            .cancel = "Close"};
}

ConfirmSheet* showNoMailApp(const QString& address, QWidget* parent)
{
    // The sheet deletes itself once closed, so a caller must not use the returned pointer after
    // that.
    auto* sheet = new ConfirmSheet(noMailApp(address), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The address is captured by copy because open() returns at once and the user accepts long
    // after this function has ended.
    QObject::connect(sheet, &QDialog::accepted, [address] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(address);
    });
    sheet->open();
    // Lumetry may be a tray-only application at this moment: come to the front.
    sheet->raise();
    sheet->activateWindow();
    return sheet;
}

void composeOrExplain()
{
    if (!compose()) showNoMailApp(address(UserDefaults::standard()));
}

}  // namespace lumetry::Feedback
