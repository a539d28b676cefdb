/*
 * Resolves column names to zero-based positions, failing on the first name that is missing.
 */
#include "store/RowLayout.h"

#include <algorithm>
#include <stdexcept>

namespace lumetry {

namespace {

// A repeated name gives its first position; the search is exact, so case matters.
int positionOf(const std::vector<std::string>& columns, const std::string& name)
{
    const auto found = std::find(columns.begin(), columns.end(), name);
    if (found == columns.end()) throw std::logic_error("The history's rows have no column \"" + name + "\"");
    return static_cast<int>(found - columns.begin());
}

}  // namespace

RowLayout RowLayout::of(const std::vector<std::string>& columns, const std::string& time, const std::string& span,
                        const std::vector<std::string>& values, const std::vector<std::string>& health)
{
    RowLayout layout{.time = positionOf(columns, time), .span = positionOf(columns, span), .values = {}, .health = {}};
    // Positions keep the order of the names asked for: with columns {time, span, a, b}, values {b,
    // a} give {3, 2}.
    for (const std::string& name : values) layout.values.push_back(positionOf(columns, name));
    for (const std::string& name : health) layout.health.push_back(positionOf(columns, name));
    return layout;
}

}  // namespace lumetry
