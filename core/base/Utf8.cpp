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

// The repair itself, from `from` on (the bytes before it are kept as they
// are), with each well-formed character `hidden` picks out written as `mark`.
template <class Hidden>
std::string rewritten(std::string_view bytes, std::size_t from, Hidden hidden, std::string_view mark)
{
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t length = bytes.size();
    std::string out;
    std::size_t kept = 0;  // where the run of bytes copied as they are begins
    std::size_t i = from;
    while (i < length) {
        const std::size_t start = i;
        UChar32 c;
        // ICU's own decoder stops a malformed sequence where the Unicode
        // Standard says a converter should: after its longest valid start.
        U8_NEXT(s, i, length, c);
        if (c >= 0 && !hidden(static_cast<char32_t>(c))) continue;
        if (out.empty()) out.reserve(length + 8);
        out.append(bytes.substr(kept, start - kept));
        out.append(c < 0 ? replacementCharacter : mark);
        kept = i;
    }
    out.append(bytes.substr(kept));
    return out;
}

}  // namespace

std::string repaired(std::string_view bytes)
{
    return rewritten(bytes, asciiPrefix(bytes), [](char32_t) { return false; }, {});
}

std::string repaired(std::string_view bytes, bool (*hidden)(char32_t), std::string_view mark)
{
    return rewritten(bytes, 0, hidden, mark);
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

std::size_t cutBefore(std::string_view bytes, std::size_t at)
{
    while (at > 0 && at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace lumetry::Utf8
