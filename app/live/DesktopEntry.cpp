/*
 * Parses the main group of a desktop file into a hash of unescaped values, picks the localized
 * name out of such a hash, and prepares text for writing. The reading side drops comments, other
 * groups and repeated keys as it goes. The two writing helpers form a chain for Exec lines: an
 * argument is quoted first and the result then escaped as a value.
 */
#include "app/live/DesktopEntry.h"

#include <QFile>

namespace lumetry::DesktopEntry {
namespace {

// Works in one pass from the left, so an escaped backslash is used up as a pair: \\n in the file
// gives a backslash and the letter n, not a line break.
QString unescape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        if (next == 's')
            out += ' ';
        else if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else if (next == 'r')
            out += '\r';
        else if (next == '\\')
            out += '\\';
        else {
            // An unknown escape keeps both characters, so \; stays \; for whoever splits lists
            // later.
            out += '\\';
            out += next;
        }
    }
    return out;
}

}  // namespace

std::optional<QHash<QString, QString>> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Desktop files are small; a huge one is not ours to read.
    if (file.size() > 1024 * 1024) return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    QHash<QString, QString> keys;
    bool inGroup = false;
    bool seenGroup = false;
    for (const QString& rawLine : text.split('\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            // Any other header ends the group, so a Name in an action's group can't be taken for
            // the application's.
            inGroup = line == "[Desktop Entry]";
            seenGroup = seenGroup || inGroup;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf('=');
        // Skips lines with no equals sign and those with an empty key.
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        // The first occurrence of a key counts.
        if (!keys.contains(key)) keys.insert(key, unescape(line.mid(eq + 1).trimmed()));
    }
    // A group without keys still gives an empty hash; none is returned when the header itself is
    // absent.
    if (!seenGroup) return std::nullopt;
    return keys;
}

QString escapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    // A leading space would be dropped on reading.
    if (out.startsWith(' ')) out.replace(0, 1, "\\s");
    return out;
}

QString quoteExecArgument(const QString& argument)
{
    QString out = "\"";
    for (const QChar c : argument) {
        // For example, a$5% becomes "a\$5%%"; escapeValue then doubles the backslash for the file.
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    return out;
}

QString localizedName(const QHash<QString, QString>& keys, const QString& locale)
{
    // "de_DE.UTF-8@euro" -> "de_DE", then "de".
    QString base = locale.section('.', 0, 0).section('@', 0, 0);
    if (!base.isEmpty() && base != "C" && base != "POSIX") {
        if (auto it = keys.find("Name[" + base + "]"); it != keys.end()) return *it;
        const QString lang = base.section('_', 0, 0);
        if (auto it = keys.find("Name[" + lang + "]"); it != keys.end()) return *it;
    }
    return keys.value("Name");
}

}  // namespace lumetry::DesktopEntry
