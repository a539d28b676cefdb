#include "probe/disk/MountTable.h"

#include <fstream>
#include <iterator>

namespace lumetry {

namespace {

std::string unescaped(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const auto octal = [](char c) { return c >= '0' && c <= '7'; };
            if (octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
                out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                                (field[i + 3] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

}  // namespace

std::optional<MountTable> MountTable::read(const std::string& mountinfo)
{
    std::ifstream in(mountinfo, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return std::nullopt;
    return parse(text);
}

MountTable MountTable::parse(std::string_view text)
{
    MountTable table;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // mount id, parent id, major:minor, root, mount point, ...
        std::size_t at = 0;
        std::string_view field;
        for (int i = 0; i < 5; ++i) {
            at = line.find_first_not_of(' ', at);
            if (at == std::string_view::npos) break;
            const std::size_t stop = std::min(line.find(' ', at), line.size());
            field = line.substr(at, stop - at);
            at = stop;
            if (i == 4 && !field.empty() && field[0] == '/') table.points_.insert(unescaped(field));
        }
    }
    return table;
}

}  // namespace lumetry
