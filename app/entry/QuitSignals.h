#pragma once

// SIGTERM (the session ending, `kill`), SIGINT (Ctrl+C) and SIGHUP (the
// terminal closed) end the running application as its Quit does, so what the
// recorder holds is written, history is closed and the lock and socket go.
// The handler only writes a byte to a pipe; the main thread's event loop
// reads it. A signal caught before the loop runs quits it as soon as it runs;
// one caught while quitting is let be.

#include <functional>

class QObject;

namespace lumetry::QuitSignals {

// Catches the three from here on. Called once, before the QApplication is made.
void catchThem();
// From when `owner`'s thread runs its event loop on, a caught signal (one
// caught before too) calls `quit` there.
void quitWith(QObject* owner, std::function<void()> quit);
// Gives the three back to the system's default action, ending the process by
// the first caught already: a launch that won't run has nothing to save.
void release();

}  // namespace lumetry::QuitSignals
