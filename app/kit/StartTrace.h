#pragma once

// Marks on the way from process start to the first painted window, written to
// standard error only when LUMETRY_START_TRACE is set, for profiling start-up:
//     LUMETRY_START_TRACE=1 lumetry 2>&1 | grep '^start'
// Each line gives milliseconds since the process started (the kernel's start
// time, to 10 ms) and since the mark before.
namespace lumetry::StartTrace {

bool enabled();
void mark(const char* what);
// Milliseconds between the process's start (the kernel's start time, to 10 ms) and now.
double sinceProcessStartMs();

}  // namespace lumetry::StartTrace
