#pragma once

// What every section screen is built with: the live model (the shared one,
// or a fixture in the capture), the history recorder with its published
// values, and the window's shared state (search text, selected app). Screens
// built for the capture get `renderOnly`: showing and hiding them must not
// change anything (visibility flags, reads).

namespace lumetry {

class HistoryFeed;
class LiveModel;
class ShellState;

struct SectionContext {
    LiveModel* live = nullptr;
    HistoryFeed* history = nullptr;
    ShellState* shell = nullptr;
    bool renderOnly = false;
};

}  // namespace lumetry
