#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/storage/ItemIdentity.h"
#include "core/storage/SeenItem.h"

namespace lumetry::SeenItems {

// What `path` is now, to be kept while the user looks at it: none when it
// can't be told (gone, or a folder on the way that can't be looked at).
// `home` is the home it is judged under by its one spelling
// (ProtectedPlaces::home).
std::optional<SeenItem> look(std::string_view path, std::string home);

// What `path` was when a scan measured it as `measured`, reached by the way
// it is spelled now: a removal then takes only that item, and refuses
// whatever has taken its place since. None when the way can't be told.
std::optional<SeenItem> asMeasured(std::string_view path, std::string home, const ItemIdentity& measured);

}  // namespace lumetry::SeenItems
