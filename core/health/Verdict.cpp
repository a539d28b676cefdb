/*
 * Answers questions about a verdict by scanning `resources` in order, so that order settles ties.
 * headline() and shortStatus() both take their text from lead(), which keeps them on the same
 * resource, and use fixed healthy wording when there is none.
 */
#include "core/health/Verdict.h"

namespace lumetry {

Health Verdict::overall() const
{
    Health h = Health::ok;
    for (const ResourceVerdict& v : resources) h = worst(h, v.health);
    return h;
}

std::optional<ResourceVerdict> Verdict::lead() const
{
    const Health o = overall();
    if (o == Health::ok) return std::nullopt;
    for (const ResourceVerdict& v : resources) {
        if (v.health == o) return v;
    }
    return std::nullopt;
}

std::string Verdict::headline() const
{
    const auto l = lead();
    return l ? l->headline : "Your computer is running fine";
}

std::string Verdict::shortStatus() const
{
    const auto l = lead();
    return l ? l->shortStatus : "Healthy";
}

std::optional<ResourceVerdict> Verdict::resource(Resource r) const
{
    for (const ResourceVerdict& v : resources) {
        if (v.resource == r) return v;
    }
    return std::nullopt;
}

std::optional<AppRole> Verdict::role(std::string_view appID) const
{
    for (const ResourceVerdict& v : resources) {
        // Emptiness is tested first because front() needs an element. An app that leads two
        // unhealthy resources gets the role of the earlier one.
        if (v.health != Health::ok && !v.contributors.empty() && v.contributors.front().appID == appID) {
            return AppRole{.text = "Using the most " + std::string(noun(v.resource)), .health = v.health};
        }
    }
    return std::nullopt;
}

}  // namespace lumetry
