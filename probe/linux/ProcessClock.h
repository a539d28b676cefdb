#pragma once

#include <cstdint>
#include <optional>

namespace lumetry {

// A whole process's CPU time in nanoseconds, all its threads together, the
// ended ones included. The kernel's own answer moves whenever any thread of
// the process has run, so an unchanged value says the process did nothing:
// no disk bytes, no context switches, no page faults. Tests substitute one
// that answers for the processes of a fixture /proc.
class ProcessClock {
public:
    virtual ~ProcessClock() = default;
    // Absent when the process is gone or the kernel refuses the clock.
    virtual std::optional<std::uint64_t> cpuNanos(std::int32_t pid) const;

    // The kernel's clocks, which answer for the processes of the real /proc.
    static const ProcessClock& kernel();
};

}  // namespace lumetry
