#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumetry::Utf8 {

// U+FFFD REPLACEMENT CHARACTER, what stands for each malformed sequence.
inline constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// The same text as well-formed UTF-8. Each malformed sequence becomes one
// U+FFFD: a byte that can start no sequence, or the longest start of a
// sequence that breaks off (a cut "\xE2\x82" is one mark, not two). Overlong
// forms and surrogates can't start a sequence past their first byte, so each
// of their bytes is a mark of its own.
std::string repaired(std::string_view bytes);

// The same repair, and each well-formed character for which `hidden` holds
// is written as `mark` instead.
std::string repaired(std::string_view bytes, bool (*hidden)(char32_t), std::string_view mark);

// Whether the bytes are well-formed UTF-8, that is need no repair.
bool isValid(std::string_view bytes);

// Where to cut `bytes` at `at` or before so that no character is split: the
// continuation bytes at the cut go with their character. `at` at most the size.
std::size_t cutBefore(std::string_view bytes, std::size_t at);

}  // namespace lumetry::Utf8
