#pragma once

// The process's icon resolver: the user's data folders, with each app's Icon=
// key read from its desktop entry here, so the kit's resolver reads no
// desktop entries itself.
//     new AppIdentityIcon(AppIcons::shared(), bundleID, monogram, tint, 28);

#include <QString>
#include <QStringList>

#include <optional>

namespace lumetry {

class AppIconResolver;

namespace AppIcons {

AppIconResolver& shared();

// The Icon= value of the desktop entry of `identity`, from the first
// applications/ folder of `dataDirs` holding it; none when there is no entry
// or it names no icon.
std::optional<QString> entryIcon(const QString& identity, const QStringList& dataDirs);

}  // namespace AppIcons

}  // namespace lumetry
