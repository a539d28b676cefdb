/*
 * Turns an arc's or item's category, depth and lock state into theme colours, with the lock
 * outranking the rest.
 */
#include "app/space/StorageStyle.h"

#include <algorithm>

#include "app/kit/Theme.h"

namespace lumetry::StorageStyle {

// Clamping keeps the index within the array: ring 7 reads entry 4, 0.54.
double opacity(int ring) { return ringOpacity[static_cast<std::size_t>(std::clamp(ring, 1, 5) - 1)]; }

const Theme::Color& category(StorageCategory c)
{
    switch (c) {
        case StorageCategory::appData: return Theme::monogramPalette[0];
        case StorageCategory::developer: return Theme::monogramPalette[1];
        case StorageCategory::yourFiles: return Theme::monogramPalette[2];
        case StorageCategory::system: return Theme::monogramPalette[3];
        case StorageCategory::other: return Theme::monogramPalette[4];
    }
    return Theme::monogramPalette[4];
}

QColor fill(const SunburstArc& arc)
{
    // Tested before the kind, so a locked arc looks the same in every ring and category.
    if (arc.isLocked) return Theme::ink3.withOpacity(0.32);
    const double o = opacity(arc.ring);
    switch (arc.kind) {
        case SunburstKind::node: return category(arc.category).withOpacity(o);
        case SunburstKind::rest: return Theme::panel2.withOpacity(0.9);
        // Fades less with depth than a node: 0.32 in ring 1, about 0.22 in ring 5.
        case SunburstKind::other: return Theme::ink3.withOpacity(o * 0.22 + 0.1);
    }
    return {};
}

const Theme::Color& tint(StorageCategory c, bool locked) { return locked ? Theme::ink3 : category(c); }

Theme::Color ground(StorageCategory c, bool locked)
{
    const Theme::Color& t = tint(c, locked);
    // Scaling both alphas keeps a light and a dark variant.
    return Theme::dyn(t.dark, t.light, t.darkAlpha * 0.14, t.lightAlpha * 0.14);
}

}  // namespace lumetry::StorageStyle
