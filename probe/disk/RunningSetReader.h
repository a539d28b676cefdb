#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/health/ProcessSample.h"
#include "core/storage/RunningSet.h"

namespace lumetry {

// What is running, as the quick-clean planner needs it. Which app a process
// is comes from its sample's `entry`, the answer the Monitor shows, and
// every other entry that claims it as well (`otherClaimants`): where entries
// tie, each of them is open.
namespace RunningSetReader {

// Every process's name, lower-cased, and for a script interpreter (node,
// python3, ruby, a shell, ...) also the file name of the script it runs, so
// that npm or pip running as "node" or "python3" still count as running;
// with the display name of each app the processes belong to or are claimed by.
std::set<std::string> processNames(const std::vector<ProcessSample>& processes);

// The desktop-file ids of the apps the processes belong to or are claimed by, lower-cased.
std::set<std::string> desktopIDs(const std::vector<ProcessSample>& processes);

// What the processes owned by `user` hold open under `procRoot`: every file
// descriptor's target, the working folder and every mapped file, by absolute
// path (" (deleted)" dropped), each with the holding process's name. Sockets,
// pipes and processes that can't be read add nothing.
std::map<std::string, std::string> openPaths(const std::vector<ProcessSample>& processes,
                                             const std::string& procRoot = "/proc", uid_t user = ::geteuid());

RunningSet read(const std::vector<ProcessSample>& processes, const std::string& procRoot = "/proc",
                uid_t user = ::geteuid());

}  // namespace RunningSetReader

}  // namespace lumetry
