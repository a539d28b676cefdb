#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumetry::ProcText {

// Leading blanks skipped, then decimal digits (after an optional "-" for the
// signed one); absent when there are none. Too large a value reads as the
// largest (or smallest) the type holds.
std::optional<std::uint64_t> number(std::string_view text);
std::optional<std::int64_t> signedNumber(std::string_view text);

// The number after `key` on the line that starts with it and ends the key
// with ':' or a blank, as in /proc/meminfo ("MemFree:   123 kB") and
// /proc/vmstat ("pswpin 5").
std::optional<std::uint64_t> field(std::string_view text, std::string_view key);

// The line that starts at `pos`, without its line break; `pos` moves to the
// start of the next line (past the end after the last one).
std::string_view nextLine(std::string_view text, std::size_t& pos);

// The n-th (0-based) blank-separated word of `line`; empty when missing.
std::string_view word(std::string_view line, std::size_t n);

// Without trailing blanks and line breaks.
std::string_view trimmed(std::string_view text);

}  // namespace lumetry::ProcText
