/*
 * Hashes an identity's bytes to a palette index, wrapping at 32 bits.
 */
#include "app/kit/AppIconIdentity.h"

#include <cstdint>

namespace lumetry::AppIconIdentity {

int colorIndex(std::string_view identity, int paletteCount)
{
    if (paletteCount < 1) return 0;
    std::uint32_t h = 5381;
    // The cast gives bytes above 127 the same value whether char is signed or not.
    for (const char c : identity) h = h * 33u + static_cast<unsigned char>(c);
    return static_cast<int>(h % static_cast<std::uint32_t>(paletteCount));
}

}  // namespace lumetry::AppIconIdentity
