#pragma once

// Which monogram colour an app gets: the djb2 hash of its identity's UTF-8
// bytes modulo the palette size, so an app has the same colour on every row,
// screen, run and machine.
//     const auto& tint = Theme::monogramPalette[AppIconIdentity::colorIndex(app.id, 6)];

#include <string_view>

namespace lumetry::AppIconIdentity {

// 0 … paletteCount − 1; 0 when paletteCount is below 1.
int colorIndex(std::string_view identity, int paletteCount);

}  // namespace lumetry::AppIconIdentity
