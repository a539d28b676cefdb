/*
 * Picks the front contributor of each resource's verdict; a later verdict for the same resource
 * replaces the earlier one.
 */
#include "core/history/Lead.h"

namespace lumetry {

Leads leads(const Verdict& verdict)
{
    Leads out;
    for (const ResourceVerdict& rv : verdict.resources) {
        if (rv.contributors.empty()) continue;
        const Contributor& first = rv.contributors.front();
        out.insert_or_assign(rv.resource, Lead{first.appID, first.name, first.value});
    }
    return out;
}

}  // namespace lumetry
