#include "core/base/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/base/Saturating.h"

namespace lumetry::Format {

std::string fixed(double value, int decimals)
{
    // to_chars rounds exactly as printf in the C locale does. The largest
    // double has 309 digits before the point, so this always fits.
    std::string text(320 + static_cast<std::size_t>(std::max(decimals, 0)), '\0');
    auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    text.resize(result.ec == std::errc{} ? static_cast<std::size_t>(result.ptr - text.data()) : 0);
    return text;
}

std::string memory(std::uint64_t bytes)
{
    const double mb = static_cast<double>(bytes) / 1'048'576.0;
    if (std::round(mb) >= 1024) return fixed(static_cast<double>(bytes) / 1'073'741'824.0, 1) + " GB";
    return fixed(mb, 0) + " MB";
}

std::string ram(std::uint64_t bytes) { return fixed(static_cast<double>(bytes) / 1'073'741'824.0, 0) + " GB"; }

std::string percent(double fraction) { return fixed(fraction * 100, 0) + "%"; }

std::string disk(std::uint64_t bytes)
{
    const double gb = static_cast<double>(bytes) / 1'000'000'000.0;
    if (std::round(gb * 10) >= 1000) return fixed(gb, 0) + " GB";
    const double mb = gb * 1000;
    if (std::round(mb) >= 1000) return fixed(gb, 1) + " GB";
    return fixed(mb, 0) + " MB";
}

std::string rate(double bytesPerSecond)
{
    const double kb = bytesPerSecond / 1000;
    if (std::round(kb) >= 1000) return fixed(bytesPerSecond / 1'000'000, 0) + " MB/s";
    return fixed(kb, 0) + " KB/s";
}

std::string duration(double seconds)
{
    // Whole units by truncation; negative, NaN and out-of-range seconds saturate.
    const auto days = saturatingCast<std::int64_t>(seconds / 86'400);
    if (days >= 1) return days == 1 ? "1 day" : std::to_string(days) + " days";
    const auto hours = saturatingCast<std::int64_t>(seconds / 3'600);
    if (hours >= 1) return hours == 1 ? "1 hour" : std::to_string(hours) + " hours";
    const auto minutes = std::max<std::int64_t>(1, saturatingCast<std::int64_t>(seconds / 60));
    return std::to_string(minutes) + " min";
}

double durationChangesAt(double seconds)
{
    // As duration() truncates: the next day, hour or minute, and under two
    // minutes (also before 0) it says "1 min" throughout.
    constexpr double day = 86'400, hour = 3'600, minute = 60;
    constexpr double never = std::numeric_limits<double>::infinity();
    if (std::isnan(seconds)) return never;
    double next = 2 * minute;
    if (seconds >= day)
        next = (std::floor(seconds / day) + 1) * day;
    else if (seconds >= hour)
        next = std::min((std::floor(seconds / hour) + 1) * hour, day);
    else if (seconds >= 2 * minute)
        next = std::min((std::floor(seconds / minute) + 1) * minute, hour);
    // Past what a day count holds, or what a double tells apart, it stays.
    return next > seconds && seconds / day < static_cast<double>(std::numeric_limits<std::int64_t>::max()) ? next
                                                                                                           : never;
}

std::string elapsed(double seconds)
{
    const auto s = saturatingCast<std::int64_t>(seconds);
    if (s < 60) return std::to_string(s) + " s";
    if (s < 3'600) return std::to_string(s / 60) + " min";
    const std::int64_t h = s / 3'600;
    const std::int64_t m = (s / 60) % 60;
    if (m == 0) return std::to_string(h) + " h";
    return std::to_string(h) + " h " + std::to_string(m) + " min";
}

}  // namespace lumetry::Format
