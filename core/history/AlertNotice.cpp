/*
 * Takes a resource's verdict out of the whole and reduces it to the texts of a notification.
 */
#include "core/history/AlertNotice.h"

namespace lumetry {

std::optional<AlertNotice> notice(const Verdict& verdict, Resource resource)
{
    const std::optional<ResourceVerdict> rv = verdict.resource(resource);
    if (!rv) return std::nullopt;
    AlertNotice out{.resource = resource, .message = rv->headline, .cause = std::nullopt};
    if (!rv->contributors.empty()) {
        const Contributor& first = rv->contributors.front();
        // AlertDisplay::splitCause() looks for the value at the end, so it must stay last.
        out.cause = first.name + " " + first.value;
    }
    return out;
}

}  // namespace lumetry
