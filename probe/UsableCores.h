#pragma once

namespace lumetry {

// The cores this process may run on (taskset or a container narrows them),
// not the machine's; at least 1.
unsigned usableCores();

}  // namespace lumetry
