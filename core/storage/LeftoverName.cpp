/*
 * Builds and reads back the temporary name of an item being deleted: prefix, 16 hex digits, a
 * hyphen, then the item's own name. The reading side checks that exact layout, so a change to one
 * side must be made in the other.
 */
#include "core/storage/LeftoverName.h"

#include "core/base/PathParts.h"
#include "core/base/Utf8.h"

namespace lumetry::LeftoverName {

namespace {

constexpr std::size_t tagDigits = 16;
constexpr std::size_t longestName = 255;

bool isTagDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string make(std::string_view original, std::uint64_t tag)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string name(prefix);
    // Highest digit first, with leading zeros kept, so the tag has a fixed width: 0x1f gives
    // fourteen zeros and then "1f".
    for (std::size_t i = 0; i < tagDigits; ++i) name += hex[(tag >> (4 * (tagDigits - 1 - i))) & 15U];
    name += '-';
    // The prefix takes 18 bytes, the tag 16 and the hyphen 1, which leaves 220 for the original
    // name.
    const std::size_t room = longestName - name.size();
    name.append(original.substr(0, original.size() > room ? Utf8::cutBefore(original, room) : original.size()));
    return name;
}

std::optional<std::string> originalOf(std::string_view name)
{
    if (!name.starts_with(prefix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    // The length is tested first so that reading the hyphen stays in range; the 2 stands for the
    // hyphen and at least one byte of the original name.
    if (name.size() < tagDigits + 2 || name[tagDigits] != '-') return std::nullopt;
    for (std::size_t i = 0; i < tagDigits; ++i) {
        if (!isTagDigit(name[i])) return std::nullopt;
    }
    name.remove_prefix(tagDigits + 1);
    // Put back into a path by asItWas(), these would point to the folder itself or its parent
    // instead of an item in it.
    if (name == "." || name == "..") return std::nullopt;
    return std::string(name);
}

std::string asItWas(std::string_view path)
{
    const auto original = originalOf(PathParts::fileName(path));
    if (!original) return std::string(path);
    return PathParts::child(PathParts::parent(path), *original);
}

std::string shown(std::string_view original) { return std::string(original) + " (left from an unfinished clean)"; }

}  // namespace lumetry::LeftoverName
