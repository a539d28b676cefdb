#pragma once

// One stop of the first-run tour: the view to spotlight (by anchor id; none
// centres the card), the section to show while the stop is up (none leaves it
// alone), the card's glyph, title and text.

#include <optional>
#include <string>

#include "app/shell/AppSection.h"

namespace lumetry {

struct TourStop {
    std::optional<std::string> anchor;
    std::optional<AppSection> section;
    std::string symbol;
    std::string title;
    std::string body;
};

}  // namespace lumetry
