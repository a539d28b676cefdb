#include "app/space/StorageStyle.h"

#include <algorithm>

#include "app/space/SpaceStyle.h"

namespace lumetry::StorageStyle {

using SpaceStyle::Color;

double opacity(int ring) { return ringOpacity[static_cast<std::size_t>(std::clamp(ring, 1, 5) - 1)]; }

QColor category(StorageCategory c)
{
    switch (c) {
        case StorageCategory::appData: return SpaceStyle::color(Color::palette0);
        case StorageCategory::developer: return SpaceStyle::color(Color::palette1);
        case StorageCategory::yourFiles: return SpaceStyle::color(Color::palette2);
        case StorageCategory::system: return SpaceStyle::color(Color::palette3);
        case StorageCategory::other: return SpaceStyle::color(Color::palette4);
    }
    return SpaceStyle::color(Color::palette4);
}

QColor fill(const SunburstArc& arc)
{
    if (arc.isLocked) return SpaceStyle::withAlpha(SpaceStyle::color(Color::ink3), 0.32);
    const double o = opacity(arc.ring);
    switch (arc.kind) {
        case SunburstKind::node: return SpaceStyle::withAlpha(category(arc.category), o);
        case SunburstKind::rest: return SpaceStyle::withAlpha(SpaceStyle::color(Color::panel2), 0.9);
        case SunburstKind::other: return SpaceStyle::withAlpha(SpaceStyle::color(Color::ink3), o * 0.22 + 0.1);
    }
    return {};
}

QColor tint(StorageCategory c, bool locked) { return locked ? SpaceStyle::color(Color::ink3) : category(c); }

}  // namespace lumetry::StorageStyle
