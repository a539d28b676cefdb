#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lumetry {

// Display names of installed applications, from their desktop entries; the
// bundle identifier is the desktop-file id ("org.gnome.Nautilus").
namespace AppNames {

// The name for an id, looked up once per process and cached (an absent
// application too). Main thread only.
std::optional<QString> name(const QString& bundleID);

// The lookup itself, without the cache: the first applications/ folder of
// `dataDirs` (most important first) holding the entry decides; a hidden entry
// counts as no application. ".app" is removed from the name.
std::optional<QString> lookup(const QString& bundleID, const QStringList& dataDirs, const QString& locale);

// The desktop entry file of an id: the first applications/ folder of
// `dataDirs` holding it; none for an id that could leave that folder.
std::optional<QString> entryPath(const QString& bundleID, const QStringList& dataDirs);

}  // namespace AppNames

}  // namespace lumetry
