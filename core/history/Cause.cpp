#include "core/history/Cause.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace lumetry {

std::optional<std::string> encodeCauses(const std::vector<Cause>& causes)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const Cause& c : causes) {
        // JSON has no NaN or infinity; writing null would not read back.
        if (!std::isfinite(c.seconds)) return std::nullopt;
        array.push_back({{"appID", c.appID}, {"name", c.name}, {"seconds", c.seconds}});
    }
    try {
        return array.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // invalid UTF-8
    }
}

std::optional<std::vector<Cause>> decodeCauses(std::string_view json)
{
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
    std::vector<Cause> causes;
    causes.reserve(parsed.size());
    for (const auto& item : parsed) {
        if (!item.is_object()) return std::nullopt;
        const auto appID = item.find("appID");
        const auto name = item.find("name");
        const auto seconds = item.find("seconds");
        if (appID == item.end() || name == item.end() || seconds == item.end()) return std::nullopt;
        // Booleans convert to numbers in the library; a cause must hold a real number.
        if (!appID->is_string() || !name->is_string() || !seconds->is_number()) return std::nullopt;
        causes.push_back(Cause{appID->get<std::string>(), name->get<std::string>(), seconds->get<double>()});
    }
    return causes;
}

}  // namespace lumetry
