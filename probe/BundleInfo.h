#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "probe/FileSource.h"

namespace lumetry::BundleInfo {

// The CFBundleIdentifier of the bundle at `bundlePath`, from its
// Contents/Info.plist in XML form; absent when there is no such file, it is
// not XML, or it names no identifier.
std::optional<std::string> identifier(const FileSource& files, const std::string& bundlePath);

// The same from the property list's text.
std::optional<std::string> identifierInPlist(std::string_view xml);

}  // namespace lumetry::BundleInfo
