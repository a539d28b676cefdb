#pragma once

#include <optional>
#include <string>

#include "core/health/AppCategory.h"

namespace lumetry {

// The desktop entry a process belongs to: on Linux what makes an app of its
// processes, as a bundle does elsewhere.
struct AppEntry {
    std::string id;    // the desktop-file id, "org.gnome.Nautilus"
    std::string path;  // the entry's file
    std::string name;  // Name=, in the user's language where the entry has it
    std::string icon;  // Icon=: a name in the icon themes or an absolute file; may be empty
    // Where Categories= names one of ours.
    std::optional<AppCategory> category;

    bool operator==(const AppEntry&) const = default;
};

}  // namespace lumetry
