/*
 * Puts a process into a category by checking its names and path against the tables of one profile.
 * The checks run from exact names to path prefixes and the first hit decides, so their order is
 * part of the result. Without a profile argument the tables from active are used.
 */
#include "core/health/ProcessCatalog.h"

#include <string>

#include "core/health/PathSearch.h"

namespace lumetry::ProcessCatalog {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

template <typename Map>
auto find(const Map& map, std::string_view key)
{
    return map.find(std::string(key));
}

}  // namespace

const CatalogProfile& active() { return linuxProfile(); }

bool isFrameworkPython(std::string_view path)
{
    if (PathSearch::firstIndex(PathSearch::pythonFramework(), path)) return true;
    return path.ends_with("/Python.app/Contents/MacOS/Python");
}

bool isInterpreter(std::string_view processName, const CatalogProfile& profile)
{
    // The prefix takes in versioned names such as python3.12, which need no row of their own in
    // the table.
    return profile.interpreters.contains(std::string(processName)) || startsWith(processName, "python3.");
}

AppCategory category(std::string_view name, std::string_view processName, std::string_view path, bool python,
                     const CatalogProfile& profile)
{
    if (auto it = find(profile.categories, name); it != profile.categories.end()) return it->second;
    if (profile.interpreters.contains(std::string(processName))) return AppCategory::developer;
    if (startsWith(processName, "python3.") || python) return AppCategory::developer;
    // Has to come before the known table, which would otherwise make the same process system.
    if (auto it = find(profile.categoryOverrides, processName); it != profile.categoryOverrides.end())
        return it->second;
    if (profile.known.contains(std::string(processName))) return AppCategory::system;
    // Developer folders go first because they may lie inside a system folder: with the Mac tables,
    // /usr/local/bin/tool matches both /usr/local/ and /usr/, and must come out as developer.
    for (const std::string& prefix : profile.developerPrefixes) {
        if (startsWith(path, prefix)) return AppCategory::developer;
    }
    for (const std::string& prefix : profile.systemPrefixes) {
        if (startsWith(path, prefix)) return AppCategory::system;
    }
    return AppCategory::other;
}

AppCategory category(std::string_view name, std::string_view processName, std::string_view path,
                     const CatalogProfile& profile)
{
    return category(name, processName, path, isFrameworkPython(path), profile);
}

}  // namespace lumetry::ProcessCatalog
