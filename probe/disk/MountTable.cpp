/*
 * Turns mountinfo text into three sets: mount ids, mount points and the last components of those
 * points. Both readers load the text and parse it the same way, and give a table only if it holds
 * "/". Parsing alone makes no such check, so its result may be empty.
 */
#include "probe/disk/MountTable.h"

#include "core/base/PathParts.h"
#include "probe/FileSource.h"
#include "probe/linux/ProcText.h"

#include <utility>

namespace lumetry {

namespace {

std::string unescaped(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three more characters must remain after the backslash; one without three octal digits
        // behind it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const auto octal = [](char c) { return c >= '0' && c <= '7'; };
            if (octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
                // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, a space.
                out.push_back(
                    static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// Every process sees a mount at "/": a list without one is none.
std::optional<MountTable> wholeList(const std::string& text)
{
    MountTable table = MountTable::parse(text);
    if (!table.isMountPoint("/")) return std::nullopt;
    return table;
}

}  // namespace

std::optional<MountTable> MountTable::read(const std::string& mountinfo)
{
    std::string text;
    if (!FileSource().read(mountinfo, text)) return std::nullopt;
    return wholeList(text);
}

std::optional<MountTable> MountTable::readKernelList(const std::string& mountinfo)
{
    std::string text;
    if (!FileSource().readProc(mountinfo, text)) return std::nullopt;
    return wholeList(text);
}

MountTable MountTable::parse(std::string_view text)
{
    MountTable table;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // mount id, parent id, major:minor, root, mount point, ...
        const std::string_view line = ProcText::nextLine(text, pos);
        const std::string_view point = ProcText::word(line, 4);
        if (!point.starts_with('/')) continue;
        // A line whose id doesn't parse still adds its mount point.
        if (const auto id = ProcText::number(ProcText::word(line, 0))) table.ids_.insert(*id);
        std::string path = unescaped(point);
        // Taken before the path is moved away below. "/mnt/usb" gives "usb", and "/" gives an
        // empty name.
        table.names_.insert(path.substr(path.rfind('/') + 1));
        table.points_.insert(std::move(path));
    }
    return table;
}

std::optional<std::string> MountTable::mountAtOrBelow(std::string_view path) const
{
    const std::string folder = PathParts::normalised(path);
    std::optional<std::string> found;
    for (const std::string& point : points_) {
        if (point != folder && !PathParts::below(point, folder)) continue;
        // The set has no order, so every point is looked at and the smallest match kept.
        if (!found || point < *found) found = point;
    }
    return found;
}

}  // namespace lumetry
