#pragma once

#include <initializer_list>
#include <vector>

#include "core/storage/FolderEntry.h"

// The rows of each profile, for FolderCatalog.cpp alone.
namespace lumetry::FolderCatalog {

std::vector<FolderEntry> join(std::initializer_list<std::vector<FolderEntry>> parts);
// Rows every profile has, in the same words.
std::vector<FolderEntry> toolRows();
std::vector<FolderEntry> projectRows();

std::vector<FolderEntry> linuxRows();
std::vector<FolderEntry> macRows();

}  // namespace lumetry::FolderCatalog
