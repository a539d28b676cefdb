#pragma once

#include <string_view>

#include "core/health/AppCategory.h"
#include "core/health/CatalogProfile.h"

namespace lumetry::ProcessCatalog {

// The tables as written for the Mac, and the Linux tables of the same shape.
const CatalogProfile& macProfile();
const CatalogProfile& linuxProfile();
// What this build runs with: the Linux tables on Linux.
const CatalogProfile& active();

// Category of a row from its display name, process name, path and Python flag.
AppCategory category(std::string_view name, std::string_view processName, std::string_view path, bool python,
                     const CatalogProfile& profile = active());
AppCategory category(std::string_view name, std::string_view processName, std::string_view path,
                     const CatalogProfile& profile = active());

bool isFrameworkPython(std::string_view path);
bool isInterpreter(std::string_view processName, const CatalogProfile& profile = active());

}  // namespace lumetry::ProcessCatalog
