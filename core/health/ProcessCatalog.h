#pragma once

#include <string_view>

#include "core/health/AppCategory.h"
#include "core/health/CatalogProfile.h"

namespace lumetry::ProcessCatalog {

// The Linux tables, and a Mac's tables of the same shape
// (ProcessCatalogMacRows.cpp).
const CatalogProfile& macProfile();
const CatalogProfile& linuxProfile();
// What Lumetry runs with: the Linux tables.
const CatalogProfile& active();

// Category of a row from its display name, process name, path and Python flag.
AppCategory category(std::string_view name, std::string_view processName, std::string_view path, bool python,
                     const CatalogProfile& profile = active());
AppCategory category(std::string_view name, std::string_view processName, std::string_view path,
                     const CatalogProfile& profile = active());

bool isFrameworkPython(std::string_view path);
bool isInterpreter(std::string_view processName, const CatalogProfile& profile = active());

}  // namespace lumetry::ProcessCatalog
