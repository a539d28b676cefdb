/*
 * Searches paths for fixed markers byte by byte and turns text into valid UTF-8.
 */
#include "core/health/PathSearch.h"

#include "core/base/Utf8.h"

namespace lumetry::PathSearch {

std::string_view appMarker() { return ".app/"; }
std::string_view pythonFramework() { return "/Python.framework/"; }

std::optional<std::size_t> firstIndex(std::string_view marker, std::string_view text)
{
    // An empty marker has to be turned away here, because find would report it at offset 0.
    if (marker.empty() || marker.size() > text.size()) return std::nullopt;
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

std::string native(std::string_view text) { return Utf8::repaired(text); }

}  // namespace lumetry::PathSearch
