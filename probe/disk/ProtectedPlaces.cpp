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

RemovalRules::Judge judge(const std::string& home, std::vector<std::string> extras, const std::string& dataHome)
{
    if (!dataHome.empty()) {
        extras.push_back(AppDataFolder::url(dataHome));
        extras.push_back(AppDataFolder::formerUrl(dataHome));
    }
    const std::string resolvedHome = resolvedOr(home);
    std::vector<RemovalRules::Place> places;
    for (const RemovalRules::Place& place : RemovalRules::places(home, dataHome)) {
        places.push_back(place);
        const std::string real = realPath(place.path);
        if (real.empty() || real == place.path) continue;
        places.push_back({real, place.reason, place.exact});
        const std::string rerooted = PathParts::rerooted(real, resolvedHome, home);
        if (rerooted != real) places.push_back({rerooted, place.reason, place.exact});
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
