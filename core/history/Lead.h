#pragma once

#include <map>
#include <string>

#include "core/health/Resource.h"
#include "core/health/Verdict.h"

namespace lumetry {

// The app leading one resource's verdict in a tick: its first contributor.
struct Lead {
    std::string appID;
    std::string name;
    std::string value;  // the reading as the verdict words it

    bool operator==(const Lead&) const = default;
};

using Leads = std::map<Resource, Lead>;

// Each resource's first contributor, whatever its health; resources without
// contributors are absent.
Leads leads(const Verdict& verdict);

}  // namespace lumetry
