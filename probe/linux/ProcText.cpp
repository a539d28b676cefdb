#include "probe/linux/ProcText.h"

namespace lumetry::ProcText {

namespace {
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

std::optional<std::uint64_t> number(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::int64_t> signedNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = i < text.size() && text[i] == '-';
    auto magnitude = number(text.substr(i + (negative ? 1 : 0)));
    if (!magnitude) return std::nullopt;
    std::int64_t v = *magnitude > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX
                                                                       : static_cast<std::int64_t>(*magnitude);
    return negative ? -v : v;
}

std::optional<std::uint64_t> field(std::string_view text, std::string_view key)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string_view line = nextLine(text, pos);
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0) {
            char after = line[key.size()];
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
