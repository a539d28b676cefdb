#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/health/AppUsage.h"
#include "core/health/CatalogProfile.h"
#include "core/health/KnownProcess.h"
#include "core/health/ProcessCatalog.h"
#include "core/health/ProcessSample.h"
#include "core/health/ProcessUsage.h"

namespace lumetry::AppGrouper {

// Bundle path to its identifier, when the bundle has one.
using BundleIdentifierLookup = std::function<std::optional<std::string>(const std::string& bundlePath)>;

// Folds processes into apps: everything inside an app bundle into its outermost
// bundle, every Python and interpreter process into a row of its own, the
// processes of one desktop entry into one row, the rest by process name. Sorted by footprint, largest first; equal footprints keep
// the order in which their rows first appeared.
std::vector<AppUsage> group(const std::vector<ProcessUsage>& usages, const BundleIdentifierLookup& bundleIdentifier,
                            const CatalogProfile& profile = ProcessCatalog::active());

std::string key(const ProcessSample& sample, const CatalogProfile& profile = ProcessCatalog::active());
std::string key(const ProcessSample& sample, bool python, const std::optional<std::string>& bundle,
                const CatalogProfile& profile = ProcessCatalog::active());

// Everything up to the first ".app" that is followed by "/".
std::optional<std::string> outermostBundlePath(std::string_view path);

// The desktop entry that makes the process part of an app: none for a
// known process, which keeps the catalogue's name.
const AppEntry* appEntry(const ProcessSample& sample, const CatalogProfile& profile = ProcessCatalog::active());

// The known process of that name, only when it lives under "/System/".
std::optional<KnownProcess> systemEntry(const ProcessSample& sample,
                                        const CatalogProfile& profile = ProcessCatalog::active());

// The arguments on one line, white space collapsed, cut to 160 characters.
std::string commandLine(const ProcessSample& sample);

}  // namespace lumetry::AppGrouper
