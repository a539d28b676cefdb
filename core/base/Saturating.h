#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace lumetry {

// The one way a double becomes an integer. Truncates toward zero; NaN and
// negative values give 0, values too large for T give T's maximum, so a
// corrupt stored number or an odd reading never becomes undefined behaviour.
template <std::integral T>
constexpr T saturatingCast(double value) noexcept
{
    if (!(value > 0)) return T{0};  // also catches NaN
    constexpr double limit = static_cast<double>(std::numeric_limits<T>::max());
    if (value >= limit) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// Rounds half away from zero, then saturates as above.
template <std::integral T>
T saturatingRound(double value) noexcept
{
    return saturatingCast<T>(std::round(value));
}

// Byte sums and page products that stop at the maximum instead of wrapping
// round to a small number.
constexpr std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) noexcept
{
    std::uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

constexpr std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b) noexcept
{
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::uint64_t>::max() : product;
}

}  // namespace lumetry
