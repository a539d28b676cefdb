#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetry {

// One app's share of one day's problem seconds of one resource.
struct Cause {
    std::string appID;  // unique within one day row
    std::string name;   // newest name seen as lead
    double seconds = 0;

    bool operator==(const Cause&) const = default;
};

// Keeps the `limit` largest of a list of causes (Cause or CauseTotal),
// largest first: seconds, then name, then id, a total order whatever order
// they came in.
template <class C>
void keepTopCauses(std::vector<C>& causes, std::size_t limit)
{
    std::stable_sort(causes.begin(), causes.end(), [](const C& a, const C& b) {
        if (a.seconds != b.seconds) return a.seconds > b.seconds;
        if (a.name != b.name) return a.name < b.name;
        return a.appID < b.appID;
    });
    if (causes.size() > limit) causes.resize(limit);
}

// The stored form: a compact JSON array of {"appID", "name", "seconds"}
// objects in list order. None when a cause cannot be written faithfully
// (a non-finite number, or a text that is not UTF-8).
std::optional<std::string> encodeCauses(const std::vector<Cause>& causes);

// Reads the stored form back. None when the text is not such an array, or
// an object lacks a key or holds a value of another type; other keys are
// ignored.
std::optional<std::vector<Cause>> decodeCauses(std::string_view json);

}  // namespace lumetry
