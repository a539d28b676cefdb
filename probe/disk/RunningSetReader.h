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

// What is running, as the quick-clean planner needs it.
namespace RunningSetReader {

// Every process's name, lower-cased, and for a script interpreter (node,
// python3, ruby, a shell, ...) also the file name of the script it runs, so
// that npm or pip running as "node" or "python3" still count as running.
std::set<std::string> processNames(const std::vector<ProcessSample>& processes);

// Desktop application ids of the processes that `procRoot` lets us read
// (the id of the GIO_LAUNCHED_DESKTOP_FILE entry, FLATPAK_ID), lower-cased.
std::set<std::string> desktopIDs(const std::vector<ProcessSample>& processes, const std::string& procRoot = "/proc");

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
