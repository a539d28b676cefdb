#pragma once

#include <cstdint>
#include <string>

#include "app/monitor/WindowCloser.h"

namespace lumetry {

// The windows of an X display ($DISPLAY): the top-level windows made by one
// of the pids, as the X server knows the process behind each client
// (X-Resource), or by their _NET_WM_PID where the server has no X-Resource;
// made on this machine (WM_CLIENT_MACHINE) and taking WM_DELETE_WINDOW. They are asked to close
// through the window manager (_NET_CLOSE_WINDOW), or directly where no
// window manager answers. Without a display (Wayland only, no X server)
// nothing has a window. Each call opens its own short connection.
class X11WindowCloser : public WindowCloser {
public:
    // `display` empty: $DISPLAY.
    explicit X11WindowCloser(std::string display = {});

    std::set<pid_t> withWindows(const std::vector<pid_t>& pids) override;
    std::set<pid_t> askToClose(const std::vector<pid_t>& pids) override;

    // How the latest request was sent.
    enum class Route { none, windowManager, direct };
    Route lastRoute() const { return lastRoute_; }

private:
    std::set<pid_t> visit(const std::vector<pid_t>& pids, bool ask);

    std::string display_;
    Route lastRoute_ = Route::none;
};

}  // namespace lumetry
