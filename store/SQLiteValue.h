/*
 * Holds one statement parameter of any of four kinds, so a mixed list fits in one vector.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace lumetry {

// One bound parameter: integer, real, text or null, in that order.
struct SQLiteValue {
    std::variant<std::int64_t, double, std::string, std::monostate> value;

    static SQLiteValue integer(std::int64_t v) { return {v}; }
    static SQLiteValue real(double v) { return {v}; }
    static SQLiteValue text(std::string v) { return {std::move(v)}; }
    static SQLiteValue null() { return {std::monostate{}}; }

    // An absent value becomes null, not 0; `*v` is a plain double, so the other overload is
    // called.
    static SQLiteValue real(const std::optional<double>& v) { return v ? real(*v) : null(); }
    static SQLiteValue text(const std::optional<std::string>& v) { return v ? text(*v) : null(); }

    // Kinds are compared first: integer 1 and real 1.0 differ.
    bool operator==(const SQLiteValue&) const = default;
};

}  // namespace lumetry
