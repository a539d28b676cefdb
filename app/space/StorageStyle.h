#pragma once

#include <QColor>

#include <array>

#include "app/kit/Theme.h"
#include "core/storage/StorageCategory.h"
#include "core/storage/SunburstArc.h"

namespace lumetry {

// The colour of one ring segment and of an item's icon and share bar, from
// its category, its depth, what it stands for and whether it is locked.
namespace StorageStyle {

inline constexpr std::array<double, 5> ringOpacity = {1.0, 0.86, 0.74, 0.63, 0.54};

// The opacity of a ring, rings below 1 and above 5 read as the nearest one.
double opacity(int ring);
const Theme::Color& category(StorageCategory c);
QColor fill(const SunburstArc& arc);
// Icons and share bars: ink3 for a locked item, else the category colour.
const Theme::Color& tint(StorageCategory c, bool locked);
// The ground behind an item's kind: its tint at 14 %.
Theme::Color ground(StorageCategory c, bool locked);

}  // namespace StorageStyle
}  // namespace lumetry
