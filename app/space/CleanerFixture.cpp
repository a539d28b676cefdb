/*
 * Builds a fixed clean plan, and a model that starts out with it, without reading the disk. The
 * groups are first put together from the mac catalogue, with paths under one sample home, and then
 * filtered and reworded for the requested profile. Paths and sizes are therefore the same for
 * every profile; only the choice of groups and their explanations differ.
 */
#include "app/space/CleanerFixture.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "core/storage/CleanerCatalog.h"

namespace lumetry::CleanerFixture {

namespace {

// Sizes are decimal gigabytes, rounded to the byte so that 0.21 gives
// 210,000,000 whatever its binary fraction.
std::uint64_t gigabytes(double gb) { return static_cast<std::uint64_t>(gb * 1e9 + 0.5); }

// The sample's groups are the original catalogue's, whose folders its paths
// name, in the words of this build's catalogue.
// A group the profile's catalogue doesn't have is left out.
std::optional<CleanGroup> group(const std::string& id, PathProfile profile)
{
    for (const CleanGroup& g : CleanerCatalog::groups(PathProfile::mac)) {
        if (g.id != id) continue;
        for (const CleanGroup& own : CleanerCatalog::groups(profile)) {
            if (own.id != id) continue;
            // Only the explanation comes from the profile's catalogue; the title, the action and
            // the rest stay those of the mac group.
            CleanGroup worded = g;
            worded.explanation = own.explanation;
            return worded;
        }
        return std::nullopt;
    }
    // An id that even the mac catalogue lacks is a mistake in the sample, so it throws instead of
    // quietly dropping the group as the case above does.
    throw std::logic_error("no quick-clean group " + id);
}

// For items whose shown name is also their file name: each name is appended to the shared folder.
std::vector<CleanItem> items(const std::string& folder, const std::vector<std::pair<std::string, double>>& list)
{
    std::vector<CleanItem> out;
    for (const auto& [name, gb] : list)
        out.push_back({.path = std::string(home) + "/" + folder + "/" + name, .name = name, .bytes = gigabytes(gb)});
    return out;
}

// An item whose shown name differs from its place, such as "npm cache" at ".npm/_cacache".
struct Named {
    std::string name;
    std::string relative;
    double gb;
};

std::vector<CleanItem> named(const std::vector<Named>& list)
{
    std::vector<CleanItem> out;
    for (const Named& n : list)
        out.push_back({.path = std::string(home) + "/" + n.relative, .name = n.name, .bytes = gigabytes(n.gb)});
    return out;
}

}  // namespace

CleanPlan plan(PathProfile profile)
{
    std::vector<CleanItem> appCaches = items("Library/Caches", {{"com.spotify.client", 1.4},
                                                                {"com.microsoft.VSCode.ShipIt", 0.9},
                                                                {"Firefox", 0.7},
                                                                {"com.apple.Safari", 0.35},
                                                                {"com.figma.Desktop", 0.3},
                                                                {"org.whispersystems.signal-desktop", 0.2}});
    // Adds 34 small items to the six above, 40 in all. Sizes fall from 34 * 4,000,000 =
    // 136,000,000 bytes to 4,000,000, so the list stays ordered from largest to smallest.
    for (int n = 1; n <= 34; ++n) {
        const std::string name = "com.example.helper" + std::to_string(n);
        appCaches.push_back({.path = std::string(home) + "/Library/Caches/" + name,
                             .name = name,
                             .bytes = static_cast<std::uint64_t>(35 - n) * 4'000'000});
    }
    // Dereferencing group() is sound here: with the mac profile both of its loops search the same
    // catalogue, so it either finds the group or throws.
    const std::vector<CleanGroupPlan> all{
        {.group = *group("old-logs", PathProfile::mac),
         .items = items("Library/Logs", {{"DiagnosticReports", 0.21}, {"JetBrains", 0.06}, {"CoreSimulator", 0.03}})},
        {.group = *group("developer-caches", PathProfile::mac),
         .items = named({{"npm cache", ".npm/_cacache", 3.1},
                         {"Homebrew cache", "Library/Caches/Homebrew", 1.6},
                         {"pip cache", "Library/Caches/pip", 1.2},
                         {"Yarn cache", "Library/Caches/Yarn", 0.9}})},
        {.group = *group("app-caches", PathProfile::mac),
         .items = std::move(appCaches),
         .skipped = {{"com.google.Chrome", "com.google.Chrome is open"},
                     {"com.tinyspeck.slackmacgap", "com.tinyspeck.slackmacgap is open"}}},
        {.group = *group("xcode-build", PathProfile::mac),
         .items = items("Library/Developer/Xcode/DerivedData", {{"Lumetry-abqzy", 2.2}, {"Tidebrook-cdefg", 0.9}})},
        {.group = *group("device-support", PathProfile::mac),
         .items = items("Library/Developer/Xcode/iOS DeviceSupport", {{"iPhone15,2 17.4 (21E219)", 2.4}})},
    };
    CleanPlan out;
    for (const CleanGroupPlan& g : all) {
        // Looks each group up again, now for the requested profile; an empty answer drops the
        // group together with its items.
        if (const auto worded = group(g.id(), profile)) {
            out.groups.push_back(g);
            out.groups.back().group = *worded;
        }
    }
    return out;
}

// The constructor that takes a plan is what marks the model as a sample. It gets the same home the
// item paths were built from.
std::unique_ptr<CleanerModel> model(PathProfile profile) { return std::make_unique<CleanerModel>(home, plan(profile)); }

}  // namespace lumetry::CleanerFixture
