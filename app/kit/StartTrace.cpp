/*
 * Times start-up by setting the kernel's start time for this process against the clock since boot.
 * The first mark takes that reading as its base; later marks add steady-clock time to it, so they
 * don't read /proc again.
 */
#include "app/kit/StartTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <time.h>
#include <unistd.h>

namespace lumetry::StartTrace {

double sinceProcessStartMs()
{
    std::ifstream file("/proc/self/stat");
    std::string line;
    std::getline(file, line);
    // Fields after the command name, which may hold spaces and parentheses.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    // Steps over the parenthesis and the space after it, so the first field read is the process
    // state.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // starttime is field 22 of the line, the 20th after the name.
    for (int i = 0; i < 20 && fields >> field; ++i) {}
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    // starttime counts clock ticks since boot: at 100 ticks a second, 12345 becomes 123450 ms.
    const double startedMs = std::strtod(field.c_str(), nullptr) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6 - startedMs;
}

bool enabled()
{
    static const bool on = std::getenv("LUMETRY_START_TRACE") != nullptr;
    return on;
}

void mark(const char* what)
{
    if (!enabled()) return;
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point first = Clock::now();
    static const double firstMs = sinceProcessStartMs();
    static double lastMs = firstMs;
    const double ms = firstMs + std::chrono::duration<double, std::milli>(Clock::now() - first).count();
    std::fprintf(stderr, "start %8.1f ms  +%7.1f  %s\n", ms, ms - lastMs, what);
    lastMs = ms;
}

}  // namespace lumetry::StartTrace
