#include "core/base/PrintableText.h"

#include "core/base/Utf8.h"

namespace lumetry::PrintableText {

namespace {

bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool separator(char32_t c) { return c == 0x2028 || c == 0x2029; }

// ALM, LRM and RLM, the embeddings and overrides LRE to RLO, the isolates LRI to PDI.
bool bidiControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool unprintable(char32_t c) { return control(c) || separator(c) || bidiControl(c); }

}  // namespace

std::string printable(std::string_view text) { return Utf8::repaired(text, unprintable, "?"); }

}  // namespace lumetry::PrintableText
