/*
 * Words scanned items for the disk-space views and asks the desktop to show them. The functions
 * keep no state of their own, and longer texts are put together from shorter ones: `lastUsedLine`
 * rests on `lastUsed`, `location` on `place`, and `leftAlone` on `notDeleted` for a refused move.
 * The two time functions work as a pair: `lastUsed` words the age, and `lastUsedChangesAt` tells
 * when that wording runs out.
 */
#include "app/space/SpaceText.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include <cmath>

#include "app/live/AppNames.h"
#include "core/base/Format.h"
#include "core/base/PathParts.h"
#include "core/base/PrintableText.h"
#include "core/storage/FileKind.h"
#include "core/storage/FolderCatalog.h"
#include "core/storage/LeftoverName.h"
#include "core/storage/ProjectAdvisor.h"

namespace lumetry::SpaceText {

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QString shown(std::string_view utf8) { return text(PrintableText::printable(utf8)); }

// A leftover's original name wins over the app lookup, and the stored name is the fallback when
// AppNames has no name for the id.
QString displayName(const SizeNode& node)
{
    // What an earlier delete left under a name of its own is the item it was.
    if (auto original = LeftoverName::originalOf(node.name)) return shown(LeftoverName::shown(*original));
    if (looksLikeAppID(node.name)) {
        if (auto name = AppNames::name(text(node.name))) return *name;
    }
    return shown(node.name);
}

QString menuText(const QString& value)
{
    // Qt reads a single "&" in a menu entry as the mark of its shortcut letter and hides it, so
    // "R&D" has to go in as "R&&D".
    QString escaped = value;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString tooltip(const QString& value)
{
    // Qt guesses whether a tooltip is rich text. The wrapping settles that guess and the escaping
    // keeps a name that looks like markup literal. An empty value stays empty, because the
    // wrapping alone would count as a text.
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
    // Percent-encoding leaves only ASCII for any byte in the path, so Latin-1 carries the URI
    // unchanged.
    call << QStringList{QString::fromLatin1(fileUri(path))} << QString();
    const QUrl folder = QUrl::fromEncoded(fileUri(std::string(PathParts::parent(path))));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    // Without a file manager that answers, open the folder instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), QCoreApplication::instance());
    // Runs after `reveal` has returned, hence the folder captured by value. No answer within 5000
    // ms also arrives as an error and opens the folder.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* w) {
        if (w->isError()) QDesktopServices::openUrl(folder);
        w->deleteLater();
    });
}

// The first match wins: a locked project reads as a private folder, and the category words only
// directories.
std::string kind(const SizeNode& node)
{
    if (node.isLocked) return "Private folder";
    if (ProjectAdvisor::label(node)) return "Project";
    if (!node.isDirectory) return FileKind::describe(node.name);
    return std::string(title(node.category));
}

std::string share(std::uint64_t part, std::uint64_t whole)
{
    if (whole == 0) return "";
    const double percent = static_cast<double>(part) / static_cast<double>(whole) * 100.0;
    // Also the answer for a part of 0 in a whole that isn't empty. A share of 0.9 stops here
    // instead of rounding up to 1%.
    if (percent < 1.0) return "under 1%";
    // std::round rounds halves away from zero, as a share is worded.
    const double rounded = std::round(percent);
    // Converting a double beyond the int64 range is undefined, so the limit sits just below 2^63,
    // about 9.22e18. A smaller overshoot keeps its number: 3 of 2 gives "150%".
    if (!(rounded < 9.2e18)) return "over 100%";
    return std::to_string(static_cast<std::int64_t>(rounded)) + "%";
}

// Goes from the most telling fact to the broadest and returns the first that applies, so a locked
// folder is worded as unreadable even where the catalogue knows its path.
std::string explanation(const SizeNode& node, std::string_view home)
{
    if (node.isLocked)
        return "Its permissions don't let this account read it. Run Lumetry as root, or from an account that can read "
               "it, to see inside";
    if (auto sentence = FolderCatalog::explanation(node.path, home)) return *sentence;
    // Refused as the home folder, it is not one of the folders "other" words.
    if (!home.empty() && node.path == home)
        return "Your home folder, with your own files and what your apps keep for you";
    if (auto label = ProjectAdvisor::label(node)) return *label + ". Your own code lives here";
    switch (node.category) {
        case StorageCategory::appData: return "Data that an app keeps on this computer";
        case StorageCategory::developer:
            return "Files that developer tools keep, usually able to download or build again";
        case StorageCategory::yourFiles:
            return node.isDirectory ? "A folder of your own files" : "One of your own files";
        case StorageCategory::system: return "Part of the system or a folder outside your home";
        case StorageCategory::other:
            return node.isDirectory ? "A folder that isn't part of an app or one of your main folders"
                                    : "A file that isn't part of an app";
    }
    return "";
}

std::string lastUsed(const SizeNode& node, Date now)
{
    if (!node.lastUsed) return "not known";
    const double seconds = now - *node.lastUsed;
    // Written as a negation so that a last use later than `now`, or a difference that is NaN, also
    // reads as "just now".
    if (!(seconds >= 60)) return "just now";
    return Format::duration(seconds) + " ago";
}

std::string lastUsedLine(const SizeNode& node, Date now) { return "Last used " + lastUsed(node, now); }

std::optional<Date> lastUsedChangesAt(const SizeNode& node, Date now)
{
    if (!node.lastUsed) return std::nullopt;
    const double seconds = now - *node.lastUsed;
    if (std::isnan(seconds)) return std::nullopt;
    // "just now" for the first minute, then as the duration counts.
    const double at = seconds >= 60 ? Format::durationChangesAt(seconds) : 60;
    if (!std::isfinite(at)) return std::nullopt;
    // `at` is an age counted from the last use, not from `now`: for an item used 20 seconds ago it
    // is 60, and the moment returned lies 40 seconds ahead.
    return *node.lastUsed + at;
}

std::string smallItems(const SizeNode& node)
{
    return "Plus " + std::to_string(node.restCount) + " small " + (node.restCount == 1 ? "item" : "items") +
           " under 1 MB, " + amount(node.restBytes) + " together";
}

std::string amount(std::uint64_t bytes)
{
    // Zero goes to the formatter, so that nothing at all isn't worded as a small amount, while
    // 999,999 bytes is still "less than 1 MB".
    return bytes >= 1'000'000 || bytes == 0 ? Format::disk(bytes) : "less than 1 MB";
}

std::string location(const SizeNode& item, const SizeNode& folder) { return "in " + place(item, folder); }

// The result holds the path's bytes as stored, control characters included, so it needs `shown`
// before it is displayed.
std::string place(const SizeNode& item, const SizeNode& folder)
{
    const std::string parent(PathParts::parent(item.path));
    if (parent == folder.path) return "this folder";
    // The slash keeps a sibling from matching: without it "/a/bc" would count as lying in "/a/b".
    // A parent "/a/b/c/d" seen from "/a/b" gives "c/d".
    const std::string prefix = folder.path + "/";
    if (parent.starts_with(prefix)) return parent.substr(prefix.size());
    return parent;
}

std::string notDeleted(std::string_view path, std::string_view reason)
{
    return PrintableText::printable(PathParts::fileName(path)) + " wasn't deleted. " + std::string(reason);
}

std::string leftAlone(const RemovalModel::Notice& notice)
{
    // Refused by the move, it is said as the tray's results say it.
    std::string text = notice.atMove ? notDeleted(notice.path, notice.reason)
                                     : PrintableText::printable(PathParts::fileName(notice.path)) +
                                           " was left alone. " + notice.reason;
    // `notDeleted` leaves its sentence open, as the other wording does, so the full stop goes on
    // here, before the note on the measure.
    text += ".";
    switch (notice.measure) {
        case RemovalModel::Notice::Measure::pending: return text + " Lumetry is measuring it again.";
        case RemovalModel::Notice::Measure::done: return text + " What is there now is shown.";
        case RemovalModel::Notice::Measure::failed:
            return text + " Lumetry couldn't measure it again; scan again to see what is there now.";
    }
    return text;
}

bool looksLikeAppID(std::string_view name)
{
    int parts = 0;
    std::size_t start = 0;
    // The bound includes the size itself, so a trailing dot ends the walk through an empty last
    // part: "a.b." counts 2, and so does "a..b".
    while (start <= name.size()) {
        const auto dot = name.find('.', start);
        const auto end = dot == std::string_view::npos ? name.size() : dot;
        if (end > start) ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // "backup.tar.gz" passes as well, which is why `displayName` still needs AppNames to know the
    // name before replacing it.
    return parts >= 3;
}

}  // namespace lumetry::SpaceText
