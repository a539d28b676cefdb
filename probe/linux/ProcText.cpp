/*
 * Cuts the kernel's text files into lines, words and numbers without copying: the views returned
 * point into the caller's text, which must outlive them. field walks the text with nextLine and
 * hands the rest of the matching line to number, which stops at the first character that is no
 * digit, such as the blank before a unit.
 */
#include "probe/linux/ProcText.h"

#include <charconv>
#include <cstdint>

namespace lumetry::ProcText {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view withoutLeadingBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

}  // namespace

std::optional<std::uint64_t> number(std::string_view text)
{
    const std::string_view digits = withoutLeadingBlanks(text);
    std::uint64_t value = 0;
    const std::errc error = std::from_chars(digits.data(), digits.data() + digits.size(), value).ec;
    // On overflow from_chars leaves the value at zero, so the limit has to be returned explicitly.
    if (error == std::errc::result_out_of_range) return UINT64_MAX;
    if (error != std::errc{}) return std::nullopt;
    return value;
}

std::optional<std::int64_t> signedNumber(std::string_view text)
{
    const std::string_view digits = withoutLeadingBlanks(text);
    std::int64_t value = 0;
    const std::errc error = std::from_chars(digits.data(), digits.data() + digits.size(), value).ec;
    if (error == std::errc::result_out_of_range) return digits.starts_with('-') ? INT64_MIN : INT64_MAX;
    if (error != std::errc{}) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> field(std::string_view text, std::string_view key)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string_view line = nextLine(text, pos);
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0) {
            char after = line[key.size()];
            // The check of the character after the key keeps "Zswap" from matching a "Zswapped:"
            // line.
            if (after == ':' || after == ' ' || after == '\t') return number(line.substr(key.size() + 1));
        }
    }
    return std::nullopt;
}

std::string_view nextLine(std::string_view text, std::size_t& pos)
{
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // After a last line without a break this is one past the size, where substr would throw, so
    // callers test the position before calling again.
    pos = end + 1;
    return line;
}

std::string_view word(std::string_view line, std::size_t n)
{
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i == line.size()) return {};
        std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        // Each word passed over lowers n, so the wanted one is reached at zero.
        if (n == 0) return line.substr(start, i - start);
        --n;
    }
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace lumetry::ProcText
