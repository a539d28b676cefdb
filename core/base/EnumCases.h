#pragma once

#include <array>
#include <optional>

namespace lumetry {

// Every enumeration with raw values specialises `allCases` (all cases in table
// order) and `RawValueType`, and offers a free `rawValue(x)`; `fromRaw<T>` then
// turns a raw value back into a case, or nothing for a value outside the table.
template <typename T>
inline constexpr std::array<T, 0> allCases{};

template <typename T>
struct RawValueType;

template <typename T>
constexpr std::optional<T> fromRaw(typename RawValueType<T>::type raw)
{
    for (T value : allCases<T>) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

}  // namespace lumetry
