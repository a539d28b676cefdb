#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace lumetry {

// The small part of the freedesktop Desktop Entry format this application
// reads and writes.
namespace DesktopEntry {

// The keys of the [Desktop Entry] group with their values unescaped; none when
// the file cannot be read or has no such group.
std::optional<QHash<QString, QString>> read(const QString& path);

// A value of type string escaped for a desktop file (\\, \n, \t, \r, \s).
QString escapeValue(const QString& value);

// One argument of an Exec line: always in double quotes, with `"`, `` ` ``,
// `$` and `\` escaped and `%` doubled, so no path can change the command.
// The result is still to be escaped with escapeValue when written to a file.
QString quoteExecArgument(const QString& argument);

// The localized Name: Name[lang_COUNTRY], Name[lang], then Name.
QString localizedName(const QHash<QString, QString>& keys, const QString& locale);

}  // namespace DesktopEntry

}  // namespace lumetry
