/*
 * Adds up the per-core lines of the text it is given in one pass.
 */
#include "probe/linux/CPUReader.h"

#include "probe/linux/ProcText.h"

namespace lumetry::CPUReader {

std::optional<CpuTicks> ticks(std::string_view stat)
{
    CpuTicks t;
    std::size_t pos = 0;
    while (pos < stat.size()) {
        std::string_view line = ProcText::nextLine(stat, pos);
        // "cpuN", not the "cpu" sum line
        if (line.size() < 4 || !line.starts_with("cpu") || line[3] < '0' || line[3] > '9') continue;
        // A field that yields no number counts as 0.
        auto f = [&](std::size_t n) { return ProcText::number(ProcText::word(line, n)).value_or(0); };
        std::uint64_t busy = f(1) + f(2) + f(3) + f(6) + f(7) + f(8);
        t.busy += busy;
        // Fields 100 0 50 800 50 0 0 0 add 150 to busy and 1000 to total.
        t.total += busy + f(4) + f(5);
        ++t.cores;
    }
    if (t.cores == 0) return std::nullopt;
    return t;
}

}  // namespace lumetry::CPUReader
