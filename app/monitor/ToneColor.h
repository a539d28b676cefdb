#pragma once

#include "app/kit/Theme.h"
#include "app/monitor/Tone.h"

namespace lumetry {

// The palette colour of a tone.
inline const Theme::Color& toneColor(Tone tone)
{
    switch (tone) {
        case Tone::ink: return Theme::ink;
        case Tone::ink2: return Theme::ink2;
        case Tone::ink3: return Theme::ink3;
        case Tone::teal: return Theme::teal;
        case Tone::amber: return Theme::amber;
        case Tone::coral: return Theme::coral;
        case Tone::accent: return Theme::accent;
    }
    return Theme::ink;
}

// The dim partner of a health colour, for badges.
inline const Theme::Color& healthDim(Health health)
{
    switch (health) {
        case Health::ok: return Theme::tealDim;
        case Health::strain: return Theme::amberDim;
        case Health::problem: return Theme::coralDim;
    }
    return Theme::tealDim;
}

}  // namespace lumetry
