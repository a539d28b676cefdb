#pragma once

#include <sys/types.h>

#include <set>
#include <vector>

namespace lumetry {

// Asks an app's windows to close the way their own close button does, so the
// app can ask about unsaved work. Processes it can't reach this way get a
// signal from the quitter instead.
class WindowCloser {
public:
    virtual ~WindowCloser() = default;
    // The pids among `pids` that show a window that can be asked to close.
    virtual std::set<pid_t> withWindows(const std::vector<pid_t>& pids) = 0;
    // Asks each such window to close; the pids whose windows were asked.
    virtual std::set<pid_t> askToClose(const std::vector<pid_t>& pids) = 0;
};

}  // namespace lumetry
