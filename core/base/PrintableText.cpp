#include "core/base/PrintableText.h"

#include "core/base/Utf8.h"

#include <cstdint>

#include <unicode/utf8.h>

namespace lumetry::PrintableText {

namespace {

bool control(UChar32 c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool separator(UChar32 c) { return c == 0x2028 || c == 0x2029; }

// ALM, LRM and RLM, the embeddings and overrides LRE to RLO, the isolates LRI to PDI.
bool bidiControl(UChar32 c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    std::size_t i = 0;
    while (i < length) {
        const std::size_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            out.append(Utf8::replacementCharacter);
        } else if (control(c) || separator(c) || bidiControl(c)) {
            out += '?';
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

}  // namespace lumetry::PrintableText
