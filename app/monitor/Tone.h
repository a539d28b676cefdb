#pragma once

#include <optional>

#include "core/health/Health.h"

namespace lumetry {

// The theme colour a text or mark is drawn in; the views map it to the
// palette of the current appearance.
enum class Tone { ink, ink2, ink3, teal, amber, coral, accent };

// The colour of a health; without one, `none`.
constexpr Tone healthTone(std::optional<Health> health, Tone none = Tone::ink3)
{
    if (!health) return none;
    switch (*health) {
        case Health::ok: return Tone::teal;
        case Health::strain: return Tone::amber;
        case Health::problem: return Tone::coral;
    }
    return none;
}

}  // namespace lumetry
