#pragma once

#include <cstdint>
#include <string>

namespace lumetry {

// A standing hint shown beside the verdict.
struct Tip {
    enum class Kind { longUptime, idleSwap, lowPowerMode };

    Kind kind = Kind::lowPowerMode;
    int days = 0;             // longUptime only
    std::uint64_t bytes = 0;  // idleSwap only

    static Tip longUptime(int days) { return Tip{.kind = Kind::longUptime, .days = days}; }
    static Tip idleSwap(std::uint64_t bytes) { return Tip{.kind = Kind::idleSwap, .bytes = bytes}; }
    static Tip lowPowerMode() { return Tip{.kind = Kind::lowPowerMode}; }

    std::string text() const;
    // Name of the symbol drawn beside the text.
    std::string symbol() const;

    bool operator==(const Tip&) const = default;
};

}  // namespace lumetry
