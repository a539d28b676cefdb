#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "core/storage/SizeNode.h"

namespace lumetry {

// A saved tree that can't be read: a missing key, a wrong type, a number that
// doesn't fit its field, an unknown category, or nesting deeper than allowed.
class SizeTreeDecodeError : public std::runtime_error {
public:
    explicit SizeTreeDecodeError(const std::string& detail)
        : std::runtime_error("The saved scan can't be read: " + detail)
    {}
};

// The JSON form of a size tree, the "tree" value of the saved scan. Sizes
// are exact 64-bit integers; dates are seconds since 1 January 2001.
namespace SizeTreeJson {

// Deeper trees than this are refused on reading, so a damaged or hostile file
// can never exhaust the stack (tree operations recurse once per level). A
// scan keeps no node deeper, however deep the folders go.
inline constexpr int maxDepth = 2048;

// Keys in the order name, path, bytes, isDirectory, children, restBytes,
// restCount, isLocked, [lastUsed], category, [markers], [device, inode and
// birthTime (nanoseconds since 1970) or generation: the item measured], then,
// for a name or path that isn't UTF-8, [nameBytes] and [pathBytes]: its bytes
// in hex, with replacement marks in "name" and "path". A tree saved without
// the item measured reads without it.
nlohmann::ordered_json encode(const SizeNode& node);

// Throws SizeTreeDecodeError; never yields part of a tree.
SizeNode decode(const nlohmann::json& value);
SizeNode decode(const nlohmann::ordered_json& value);

}  // namespace SizeTreeJson
}  // namespace lumetry
