#include "probe/linux/ProcStat.h"

#include "probe/linux/ProcText.h"

namespace lumetry::ProcStat {

std::optional<Fields> parse(std::string_view text)
{
    std::size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    Fields f;
    f.comm = text.substr(open + 1, close - open - 1);
    // Word 0 after the name is field 3 (state).
    std::string_view rest = text.substr(close + 1);
    std::uint64_t values[20] = {};
    std::size_t n = 0, i = 0;
    while (n < 20) {
        // A line break is a blank too: a line cut short must not end in an empty field.
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\n')) ++i;
        if (i >= rest.size()) break;
        std::size_t start = i;
        while (i < rest.size() && rest[i] != ' ' && rest[i] != '\n') ++i;
        if (n == 0) f.state = rest[start];
        values[n++] = ProcText::number(rest.substr(start, i - start)).value_or(0);
    }
    if (n < 20) return std::nullopt;
    f.flags = values[6];       // field 9
    f.utime = values[11];      // field 14
    f.stime = values[12];      // field 15
    f.threads = values[17];    // field 20
    f.starttime = values[19];  // field 22
    return f;
}

bool ended(const Fields& fields)
{
    const bool dead = fields.state == 'Z' || fields.state == 'X' || fields.state == 'x';
    return dead && fields.threads <= 1;
}

}  // namespace lumetry::ProcStat
