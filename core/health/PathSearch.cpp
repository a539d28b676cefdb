#include "core/health/PathSearch.h"

#include <unicode/utf8.h>

namespace lumetry::PathSearch {

std::string_view appMarker() { return ".app/"; }
std::string_view pythonFramework() { return "/Python.framework/"; }

std::optional<std::size_t> firstIndex(std::string_view marker, std::string_view text) {
    if (marker.empty() || marker.size() > text.size()) return std::nullopt;
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

std::string native(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::int32_t length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text.data() + start, static_cast<std::size_t>(i - start));
        }
    }
    return out;
}

}  // namespace lumetry::PathSearch
