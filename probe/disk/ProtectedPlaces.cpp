/*
 * Builds the judge of what a removal must refuse. The home, the homes in use, the places and the
 * extras are each resolved on disk, then passed through one KnownFolders, which goes into the
 * result with the rules. An item asked about later is spelled through those same folders, so its
 * path can be compared with the places.
 */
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
    // By value, as the elements of an initializer list are const and can't be moved from. For a
    // path that is no link both answers agree and one is kept.
    for (std::optional<std::string> spelled : {PathSpelling::of(path), PathSpelling::followed(path)}) {
        if (spelled && std::find(out.begin(), out.end(), *spelled) == out.end()) out.push_back(std::move(*spelled));
    }
    // Never empty, so a place that can't be looked at still reaches the rules.
    if (out.empty()) out.push_back(path);
    return out;
}

}  // namespace

std::optional<std::string> Judge::spelling(std::string_view path) const
{
    const std::optional<std::string> spelled = PathSpelling::of(path);
    return spelled ? folders.known(*spelled) : std::nullopt;
}

std::string home(const std::string& home) { return PathSpelling::followed(home).value_or(std::string()); }

RemovalRules::Homes homesFor(const std::string& home)
{
    return {.data = AppDataFolder::applicationSupportFor(home),
            .config = AppDataFolder::configHomeFor(home),
            .state = AppDataFolder::stateHomeFor(home)};
}

Judge judge(const std::string& home, std::vector<std::string> extras, RemovalRules::Homes homes)
{
    KnownFolders folders;
    std::string spelledHome = ProtectedPlaces::home(home);
    if (!spelledHome.empty()) spelledHome = folders.learn(spelledHome);
    // A home that can't be resolved stays as written.
    for (std::string* given : {&homes.data, &homes.config, &homes.state}) {
        if (auto spelled = PathSpelling::followed(*given)) *given = folders.learn(*spelled);
    }
    // Comes after the homes are respelled, so both paths start from the learnt data home.
    if (!homes.data.empty()) {
        extras.push_back(AppDataFolder::url(homes.data));
        extras.push_back(AppDataFolder::formerUrl(homes.data));
    }
    std::vector<RemovalRules::Place> places;
    for (const RemovalRules::Place& place : RemovalRules::places(spelledHome, homes)) {
        for (const std::string& spelled : spellings(place.path)) {
            RemovalRules::Place there = place;
            there.path = folders.learn(spelled);
            // Compared only once learnt, since two spellings may turn out to be one folder.
            if (std::find(places.begin(), places.end(), there) == places.end()) places.push_back(std::move(there));
        }
    }
    std::vector<std::string> spelledExtras;
    for (const std::string& extra : extras) {
        for (const std::string& spelled : spellings(extra)) {
            std::string known = folders.learn(spelled);
            if (std::find(spelledExtras.begin(), spelledExtras.end(), known) == spelledExtras.end())
                spelledExtras.push_back(std::move(known));
        }
    }
    // Uses spelledHome before the next line moves it away.
    RemovalRules::Judge rules(spelledHome, spelledExtras, places);
    return Judge{std::move(rules), std::move(folders), std::move(spelledHome)};
}

}  // namespace lumetry::ProtectedPlaces
