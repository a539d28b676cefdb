#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumetry::ProcStat {

// The fields of /proc/PID/stat this program reads; `comm` points into the
// text parsed.
struct Fields {
    std::string_view comm;
    char state = '?';
    std::uint64_t flags = 0, utime = 0, stime = 0, threads = 0, starttime = 0;
};

// The name sits between the first "(" and the last ")", since it may hold
// blanks and parentheses itself. None when a field up to the start time
// (field 22) is missing.
std::optional<Fields> parse(std::string_view text);

// Whether the process has ended and only waits for its parent to reap it. A
// first thread that ended before the others shows as a zombie too, while the
// process runs on in them.
bool ended(const Fields& fields);

}  // namespace lumetry::ProcStat
