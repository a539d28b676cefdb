#pragma once

// What the first window needs that takes long to make, made on a thread of
// its own while the rest of the start goes on: the list of the system's fonts
// (a fontconfig start-up of tens of milliseconds that the window's first text
// would otherwise wait for) and the owl's outlines. Made after the
// QApplication, only when a window is about to open; the destructor waits for
// the work to end.

#include <memory>

namespace lumetry {

class SerialWorker;

class WindowWarmUp {
public:
    WindowWarmUp();
    ~WindowWarmUp();
    WindowWarmUp(const WindowWarmUp&) = delete;
    WindowWarmUp& operator=(const WindowWarmUp&) = delete;

private:
    std::unique_ptr<SerialWorker> worker_;
};

}  // namespace lumetry
