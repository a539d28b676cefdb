#pragma once

// How the main window divides its width: sidebar, section content and the
// side inspector, and the size classes of the window and of the content.

#include "app/kit/ShellSize.h"
#include "app/shell/AppSection.h"

namespace lumetry {

struct ShellLayout {
    static constexpr double inspectorWidth = 268;
    static constexpr double leastContentBesideInspector = 620;
    static constexpr int minimumWidth = 720;
    static constexpr int minimumHeight = 460;

    double sidebarWidth = 0;
    bool docked = false;
    double contentWidth = 0;  // what the screen's size class follows
    ShellSize outer = ShellSize::regular;
    ShellSize inner = ShellSize::regular;
    bool inspectorShown = false;
    bool offersToggle = false;  // the top bar's inspector toggle

    // `windowWidth` is the window's content width; `inspectorOpen` the toggle's state.
    static ShellLayout compute(double windowWidth, AppSection section, bool inspectorOpen);

    bool operator==(const ShellLayout&) const = default;
};

}  // namespace lumetry
