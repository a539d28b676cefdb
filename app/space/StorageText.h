#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/health/Date.h"
#include "core/storage/SizeNode.h"

namespace lumetry {

// The short texts shown about one scanned item, shared by the rings, their
// tooltip, the folder rows and the details panel so that every view words
// the same item the same way. Plain text in, plain text out.
namespace StorageText {

// "Private folder", "Project", a file kind, or the category's title.
std::string kind(const SizeNode& node);

// The part's share of the whole: "" for an empty whole, "under 1%", else "N%".
std::string share(std::uint64_t part, std::uint64_t whole);

// One sentence about what the item is for, without a closing full stop.
std::string explanation(const SizeNode& node, std::string_view home);

// "not known", "just now" or "<duration> ago", measured at `now`.
std::string lastUsed(const SizeNode& node, Date now);

// "Plus N small items under 1 MB, <size> together".
std::string smallItems(const SizeNode& node);

// Where `item` lies relative to `folder`: "in this folder", "in a/b" or "in /full/parent".
std::string location(const SizeNode& item, const SizeNode& folder);

// "~" for the home folder itself, "~/rest" inside it, else the path unchanged.
std::string tildePath(std::string_view path, std::string_view home);

// A name of three or more non-empty dot-separated parts reads as an app id.
bool looksLikeAppID(std::string_view name);

}  // namespace StorageText
}  // namespace lumetry
