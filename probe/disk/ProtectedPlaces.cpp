#include "probe/disk/ProtectedPlaces.h"

#include <algorithm>
#include <optional>

#include "probe/AppDataFolder.h"
#include "probe/disk/PathSpelling.h"

namespace lumetry::ProtectedPlaces {

namespace {

// `path` by its one spelling and, when it is a link, where it leads; as
// written when neither can be told.
std::vector<std::string> spellings(const std::string& path)
{
    std::vector<std::string> out;
    for (std::optional<std::string> spelled : {PathSpelling::of(path), PathSpelling::followed(path)}) {
        if (spelled && std::find(out.begin(), out.end(), *spelled) == out.end()) out.push_back(std::move(*spelled));
    }
    if (out.empty()) out.push_back(path);
    return out;
}

}  // namespace

std::string home(const std::string& home) { return PathSpelling::followed(home).value_or(std::string()); }

RemovalRules::Homes homesFor(const std::string& home)
{
    return {.data = AppDataFolder::applicationSupportFor(home),
            .config = AppDataFolder::configHomeFor(home),
            .state = AppDataFolder::stateHomeFor(home)};
}

RemovalRules::Judge judge(const std::string& home, std::vector<std::string> extras, RemovalRules::Homes homes)
{
    for (std::string* given : {&homes.data, &homes.config, &homes.state}) {
        if (auto spelled = PathSpelling::followed(*given)) *given = std::move(*spelled);
    }
    if (!homes.data.empty()) {
        extras.push_back(AppDataFolder::url(homes.data));
        extras.push_back(AppDataFolder::formerUrl(homes.data));
    }
    const std::string spelledHome = ProtectedPlaces::home(home);
    std::vector<RemovalRules::Place> places;
    for (const RemovalRules::Place& place : RemovalRules::places(spelledHome, homes)) {
        for (std::string& spelled : spellings(place.path)) {
            RemovalRules::Place there = place;
            there.path = std::move(spelled);
            if (std::find(places.begin(), places.end(), there) == places.end()) places.push_back(std::move(there));
        }
    }
    std::vector<std::string> spelledExtras;
    for (const std::string& extra : extras) {
        for (std::string& spelled : spellings(extra)) {
            if (std::find(spelledExtras.begin(), spelledExtras.end(), spelled) == spelledExtras.end())
                spelledExtras.push_back(std::move(spelled));
        }
    }
    return RemovalRules::Judge(spelledHome, spelledExtras, places);
}

}  // namespace lumetry::ProtectedPlaces
