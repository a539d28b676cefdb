#include "probe/disk/ProtectedPlaces.h"

#include <climits>
#include <cstdlib>

#include "core/base/PathParts.h"
#include "probe/AppDataFolder.h"

namespace lumetry::ProtectedPlaces {

std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return {};
    return buffer;
}

std::string resolvedOr(const std::string& path)
{
    std::string real = realPath(path);
    return real.empty() ? path : real;
}

RemovalRules::Homes homesFor(const std::string& home)
{
    return {.data = AppDataFolder::applicationSupportFor(home),
            .config = AppDataFolder::configHomeFor(home),
            .state = AppDataFolder::stateHomeFor(home)};
}

RemovalRules::Judge judge(const std::string& home, std::vector<std::string> extras, const RemovalRules::Homes& homes)
{
    if (!homes.data.empty()) {
        extras.push_back(AppDataFolder::url(homes.data));
        extras.push_back(AppDataFolder::formerUrl(homes.data));
    }
    const std::string resolvedHome = resolvedOr(home);
    std::vector<RemovalRules::Place> places;
    for (const RemovalRules::Place& place : RemovalRules::places(home, homes)) {
        places.push_back(place);
        const std::string real = realPath(place.path);
        if (real.empty() || real == place.path) continue;
        RemovalRules::Place there = place;
        there.path = real;
        places.push_back(there);
        there.path = PathParts::rerooted(real, resolvedHome, home);
        if (there.path != real) places.push_back(there);
    }
    const std::size_t written = extras.size();
    for (std::size_t i = 0; i < written; ++i) {
        const std::string real = realPath(extras[i]);
        if (real.empty() || real == extras[i]) continue;
        extras.push_back(real);
        extras.push_back(PathParts::rerooted(real, resolvedHome, home));
    }
    return RemovalRules::Judge(home, extras, places);
}

}  // namespace lumetry::ProtectedPlaces
