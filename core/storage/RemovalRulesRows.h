#pragma once

#include <string>
#include <vector>

#include "core/storage/RemovalRules.h"

// The folder sets of each profile, for RemovalRules.cpp alone.
namespace lumetry::RemovalRules {

// {parent, child} for each child.
std::vector<PathComponents::List> under(const std::string& parent, const std::vector<std::string>& children);

Tables linuxTables();
Tables macTables();

}  // namespace lumetry::RemovalRules
