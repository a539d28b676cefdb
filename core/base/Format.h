#pragma once

#include <cstdint>
#include <string>

namespace lumetry {

// The one place where numbers become text. Never follows the process locale:
// always a "." decimal point, no grouping, exact halves to the even digit.
namespace Format {

std::string memory(std::uint64_t bytes);  // binary units: "512 MB", "1.5 GB"
std::string ram(std::uint64_t bytes);     // installed memory: "16 GB"
std::string percent(double fraction);     // "12%", not capped at 100
std::string disk(std::uint64_t bytes);    // decimal units: "999 MB", "1.0 GB", "500 GB"
std::string rate(double bytesPerSecond);  // "2 KB/s", "123 MB/s"
std::string duration(double seconds);     // largest whole unit: "1 min", "2 hours", "1 day"
std::string elapsed(double seconds);      // "59 s", "1 h 30 min"
// The seconds from which duration() reads otherwise than at `seconds`: its
// next whole unit, or infinity where it reads the same from there on.
double durationChangesAt(double seconds);

// printf "%.Nf" of one double, locale-free. Shared by every caller that
// writes a decimal number into a text.
std::string fixed(double value, int decimals);

}  // namespace Format
}  // namespace lumetry
