/*
 * Gives a tip its sentence and symbol name, both chosen by `kind`; `days` and `bytes` are read
 * only in the case they belong to.
 */
#include "core/health/Tip.h"

#include "core/base/Format.h"

namespace lumetry {

std::string Tip::text() const
{
    switch (kind) {
        case Kind::longUptime:
            return "On for " + std::to_string(days) + " days. A restart clears memory that spilled to disk";
        case Kind::idleSwap:
            return Format::memory(bytes) +
                   " of memory that spilled to disk is idle. Harmless now, and a restart clears it";
        case Kind::lowPowerMode: return "Power saver is on, which caps speed";
    }
    // Reached only if `kind` holds a value outside the enumeration, since each listed case
    // returns.
    return "";
}

std::string Tip::symbol() const
{
    switch (kind) {
        case Kind::longUptime: return "arrow.clockwise";
        case Kind::idleSwap: return "memorychip";
        case Kind::lowPowerMode: return "battery.25";
    }
    return "";
}

}  // namespace lumetry
