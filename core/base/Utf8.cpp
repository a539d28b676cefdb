#include "core/base/Utf8.h"

#include <cstdint>

#include <unicode/utf8.h>

namespace lumetry::Utf8 {

namespace {

// Offset of the first byte that is not ASCII, or the size: most text from the
// system is plain ASCII and is copied as it is.
std::size_t asciiPrefix(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    return i;
}

}  // namespace

std::string repaired(std::string_view bytes)
{
    std::size_t i = asciiPrefix(bytes);
    if (i == bytes.size()) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    out.append(bytes.substr(0, i));
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t length = bytes.size();
    while (i < length) {
        const std::size_t start = i;
        UChar32 c;
        // ICU's own decoder stops a malformed sequence where the Unicode
        // Standard says a converter should: after its longest valid start.
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            out.append(replacementCharacter);
        } else {
            out.append(bytes.substr(start, i - start));
        }
    }
    return out;
}

bool isValid(std::string_view bytes)
{
    std::size_t i = asciiPrefix(bytes);
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t length = bytes.size();
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace lumetry::Utf8
