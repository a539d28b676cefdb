#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/space/SpaceMapModel.h"
#include "core/base/Date.h"
#include "core/storage/SizeNode.h"

namespace lumetry {

// Built-in sample data of the disk-space screen: a scanned home folder of 48
// items under "/Users/me", a map over it with chosen items on the delete
// list, and a map of one app project with rebuildable parts. Sample models
// never scan, save or log; every call builds new nodes and a new model.
namespace SpaceMapFixture {

inline constexpr const char* home = "/Users/me";

SizeNode tree(Date now);
std::unique_ptr<SpaceMapModel> model(const std::vector<std::string>& selecting, Date now);
std::unique_ptr<SpaceMapModel> projectModel(Date now);

// The same, dated from the system clock.
SizeNode tree();
std::unique_ptr<SpaceMapModel> model(const std::vector<std::string>& selecting);
std::unique_ptr<SpaceMapModel> projectModel();

}  // namespace SpaceMapFixture
}  // namespace lumetry
