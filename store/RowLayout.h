#pragma once

#include <string>
#include <vector>

namespace lumetry {

// Where each value stands in a row of the sample and minute queries, found by
// name in the schema's lists: the metric and resource lists follow allCases
// order, and the readers take the positions from here, never from the order of
// the columns.
struct RowLayout {
    int time = 0;             // "time" or "minute"
    int span = 0;             // "span" or "covered"
    std::vector<int> values;  // by metric; a minute's avg, low and high in turn
    std::vector<int> health;  // by resource

    // Throws std::logic_error naming a column `columns` doesn't hold: read
    // past the row's end it would be NULL in every row, an empty history
    // rather than a fault.
    static RowLayout of(const std::vector<std::string>& columns, const std::string& time, const std::string& span,
                        const std::vector<std::string>& values, const std::vector<std::string>& health);
};

}  // namespace lumetry
