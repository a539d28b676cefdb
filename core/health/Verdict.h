#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/health/Health.h"
#include "core/health/ResourceVerdict.h"
#include "core/health/Tip.h"

namespace lumetry {

// The badge an app earns by leading a resource that is not healthy.
struct AppRole {
    std::string text;
    Health health = Health::ok;

    bool operator==(const AppRole&) const = default;
};

// One verdict per resource, in resource order, and the standing tips.
struct Verdict {
    std::vector<ResourceVerdict> resources;
    std::vector<Tip> tips;

    // The worst health; ok for no resources.
    Health overall() const;
    // The first resource whose health is the overall one; none when all are healthy.
    std::optional<ResourceVerdict> lead() const;
    std::string headline() const;
    std::string shortStatus() const;
    std::optional<ResourceVerdict> resource(Resource r) const;
    std::optional<AppRole> role(std::string_view appID) const;

    bool operator==(const Verdict&) const = default;
};

}  // namespace lumetry
