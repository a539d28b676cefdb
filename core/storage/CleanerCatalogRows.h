#pragma once

#include <string>
#include <vector>

#include "core/storage/CleanGroup.h"

// The groups of each profile, for CleanerCatalog.cpp alone.
namespace lumetry::CleanerCatalog {

CleanGroup developerCaches(std::vector<CleanSource> sources);
CleanGroup appCaches(std::vector<CleanSource> sources);
CleanGroup oldLogs(std::vector<CleanSource> sources,
                   std::string explanation = "Diagnostic logs that apps and macOS wrote more than a week ago");
CleanGroup xcodeBuild(std::vector<CleanSource> sources);
CleanGroup deviceSupport(std::vector<CleanSource> sources);
// A source removed as one piece, skipped while one of `tools` runs.
CleanSource whole(std::string path, std::string title, std::vector<std::string> tools);

std::vector<CleanGroup> linuxGroups();
std::vector<CleanGroup> macGroups();

}  // namespace lumetry::CleanerCatalog
