/*
 * Turns a list of process measurements into rows of apps. For each process, group works out
 * whether it is a framework Python, which outermost bundle holds it, and from these a key; the
 * first process with a key creates the row and settles its texts, and later ones merge their
 * numbers into it. The key overload with the Python flag and the branches in group follow the same
 * precedence, so a change to one needs the matching change in the other. The finished rows are
 * sorted by footprint.
 */
#include "core/health/AppGrouper.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "core/base/PathParts.h"
#include "core/base/PrintableText.h"
#include "core/base/Saturating.h"
#include "core/base/Utf8.h"
#include "core/health/PathSearch.h"

namespace lumetry::AppGrouper {
namespace {

constexpr std::size_t maxCommandLineCharacters = 160;

// Cuts at the last dot, so "My.Tool.app" gives "My.Tool". A name without a dot, or whose only dot
// leads it, stays whole: ".app" would otherwise become empty.
std::string withoutExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name);
    return std::string(name.substr(0, dot));
}

// Splits at every Unicode white space character and joins the pieces with
// single spaces; malformed bytes become U+FFFD.
std::string collapseWhiteSpace(std::string_view raw)
{
    const std::string text = Utf8::repaired(raw);
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    bool pendingSpace = false;
    std::size_t i = 0;
    while (i < length) {
        const std::size_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (u_isUWhiteSpace(c)) {
            // White space is only remembered here and written before the next other character, so
            // none is left at either end: "  a \t b " gives "a b".
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out += ' ';
        pendingSpace = false;
        out.append(text, start, i - start);
    }
    return out;
}

// Cuts to at most 160 user-perceived characters, the last being "…".
std::string cutToLength(std::string text)
{
    // Fewer bytes than the limit means fewer characters too.
    if (text.size() <= maxCommandLineCharacters) return text;
    // Making an iterator is costly; each thread keeps its own.
    thread_local std::unique_ptr<icu::BreakIterator> it;
    if (!it) {
        UErrorCode status = U_ZERO_ERROR;
        it.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) it.reset();
        // Without an iterator the text goes back uncut; the pointer stays null, so the next call
        // on this thread tries again.
        if (!it) return text;
    }
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    it->setText(unicode);
    std::int32_t cutAt = -1;  // UTF-16 offset after the 159th character
    std::size_t count = 0;
    for (std::int32_t boundary = it->next(); boundary != icu::BreakIterator::DONE; boundary = it->next()) {
        ++count;
        if (count == maxCommandLineCharacters - 1) cutAt = boundary;
        if (count > maxCommandLineCharacters) break;
    }
    // With exactly 160 characters the loop ends at count 160 and the text stays whole; with 161 or
    // more it keeps 159 and adds the ellipsis, 160 in all.
    if (count <= maxCommandLineCharacters) return text;
    std::string out;
    unicode.tempSubString(0, cutAt).toUTF8String(out);
    out += "\u2026";
    return out;
}

// An entry's categories decide where they name one of ours; otherwise its
// name in the catalogue, then the catalogue as for a process without an entry.
AppCategory entryCategory(const AppEntry& entry, const ProcessSample& q, bool python, const CatalogProfile& profile)
{
    if (entry.category) return *entry.category;
    if (auto it = profile.categories.find(entry.name); it != profile.categories.end()) return it->second;
    return ProcessCatalog::category(q.name, q.name, q.path, python, profile);
}

}  // namespace

// The added 4 keeps ".app" itself and drops the slash after it. Because the first match counts, a
// helper in "/Applications/A.app/Contents/B.app/x" belongs to "/Applications/A.app".
std::optional<std::string> outermostBundlePath(std::string_view path)
{
    const auto at = PathSearch::firstIndex(PathSearch::appMarker(), path);
    if (!at) return std::nullopt;
    return std::string(path.substr(0, *at + 4));
}

// The pointer refers to the entry held by the sample, so it must not outlive that sample.
const AppEntry* appEntry(const ProcessSample& sample, const CatalogProfile& profile)
{
    // A known process keeps the catalogue's name and explanation.
    if (!sample.entry || profile.known.contains(sample.name)) return nullptr;
    return &*sample.entry;
}

std::optional<KnownProcess> systemEntry(const ProcessSample& sample, const CatalogProfile& profile)
{
    if (!sample.path.starts_with("/System/")) return std::nullopt;
    auto it = profile.known.find(sample.name);
    if (it == profile.known.end()) return std::nullopt;
    return it->second;
}

// The first rule that applies wins: Python, bundle, interpreter, desktop entry, name. Keys by pid
// keep each script in its own row, while a known system process in a bundle is keyed by name
// instead of bundle path, so its row can carry the catalogue's text.
std::string key(const ProcessSample& sample, bool python, const std::optional<std::string>& bundle,
                const CatalogProfile& profile)
{
    if (python) return "pid:" + std::to_string(sample.pid);
    if (bundle) {
        if (systemEntry(sample, profile)) return "proc:" + sample.name;
        return "app:" + *bundle;
    }
    if (ProcessCatalog::isInterpreter(sample.name, profile)) return "pid:" + std::to_string(sample.pid);
    if (const AppEntry* entry = appEntry(sample, profile)) return "app:" + entry->id;
    return "proc:" + sample.name;
}

// Derives the Python flag and the bundle the way group does, so the key of a single process equals
// the id of the row group puts it in, given the same profile.
std::string key(const ProcessSample& sample, const CatalogProfile& profile)
{
    const bool python = ProcessCatalog::isFrameworkPython(sample.path);
    const std::optional<std::string> bundle = python ? std::nullopt : outermostBundlePath(sample.path);
    return key(sample, python, bundle, profile);
}

// Only the first argument loses its directories: "/usr/bin/ruby" with "/srv/a.rb" gives "ruby
// /srv/a.rb". With no arguments the process name is returned as it is.
std::string commandLine(const ProcessSample& sample)
{
    if (sample.arguments.empty()) return sample.name;
    std::string joined(PathParts::fileName(sample.arguments.front()));
    for (std::size_t i = 1; i < sample.arguments.size(); ++i) {
        joined += ' ';
        joined += sample.arguments[i];
    }
    return cutToLength(collapseWhiteSpace(joined));
}

std::vector<AppUsage> group(const std::vector<ProcessUsage>& usages, const BundleIdentifierLookup& bundleIdentifier,
                            const CatalogProfile& profile)
{
    auto lookup = [&](const std::string& bundle) -> std::optional<std::string> {
        if (!bundleIdentifier) return std::nullopt;
        return bundleIdentifier(bundle);
    };

    std::vector<AppUsage> rows;
    std::unordered_map<std::string, std::size_t> rowOfKey;
    rowOfKey.reserve(usages.size());

    for (const ProcessUsage& u : usages) {
        const ProcessSample& q = u.sample;
        const bool python = ProcessCatalog::isFrameworkPython(q.path);
        const std::optional<std::string> bundle = python ? std::nullopt : outermostBundlePath(q.path);
        std::string id = key(q, python, bundle, profile);

        if (auto found = rowOfKey.find(id); found != rowOfKey.end()) {
            AppUsage& r = rows[found->second];
            r.processCount += 1;
            r.footprintBytes = saturatingAdd(r.footprintBytes, q.footprintBytes);
            r.cpuCores += u.cpuCores;
            r.diskBytesPerSecond += u.diskBytesPerSecond;
            r.energyImpact += u.energyImpact;
            r.pids.push_back(q.pid);
            r.pidStarts.push_back(q.started);
            // Keeps the earliest known start; a process without one never clears or replaces it.
            if (q.startTime && (!r.runningSince || *q.startTime < *r.runningSince)) r.runningSince = q.startTime;
            continue;
        }

        AppUsage row;
        row.id = id;
        // Repeats the order in key: an interpreter launched from a desktop entry is keyed by pid,
        // so it must not take the entry's name and category either.
        const AppEntry* entry =
            python || bundle || ProcessCatalog::isInterpreter(q.name, profile) ? nullptr : appEntry(q, profile);
        const auto known = profile.known.find(q.name);
        const bool isKnown = known != profile.known.end();
        if (python) {
            std::string_view first =
                q.arguments.empty() ? std::string_view{} : PathParts::fileName(q.arguments.front());
            row.name = first.empty() ? q.name : PathSearch::native(first);
            row.detail = commandLine(q);
            row.workingDirectory = q.workingDirectory;
        } else if (bundle && isKnown && q.path.starts_with("/System/")) {
            row.name = known->second.name;
            row.detail = q.name;
            row.bundlePath = bundle;
            row.bundleIdentifier = lookup(*bundle);
            row.explanation = known->second.explanation;
        } else if (bundle) {
            row.name = PathSearch::native(withoutExtension(PathParts::fileName(*bundle)));
            row.bundlePath = bundle;
            row.bundleIdentifier = lookup(*bundle);
            row.detail = row.bundleIdentifier.value_or(*bundle);
        } else if (entry) {
            row.name = entry->name;
            row.detail = entry->id;
            row.bundlePath = entry->path;
            row.bundleIdentifier = entry->id;
        } else if (isKnown) {
            // Reached only without a bundle, so the name alone decides here, wherever the
            // executable lies. A known interpreter lands here too and takes the catalogue's name,
            // though its row is still keyed by pid.
            row.name = known->second.name;
            row.detail = q.name;
            row.explanation = known->second.explanation;
            row.workingDirectory = q.workingDirectory;
        } else if (ProcessCatalog::isInterpreter(q.name, profile)) {
            row.name = q.name;
            row.detail = commandLine(q);
            row.workingDirectory = q.workingDirectory;
        } else {
            row.name = q.name;
            row.detail = q.path.empty() ? q.name : q.path;
            row.workingDirectory = q.workingDirectory;
        }
        // Must come before the texts are made printable, as the category is looked up by exact
        // display name.
        row.category = entry ? entryCategory(*entry, q, python, profile)
                             : ProcessCatalog::category(row.name, q.name, q.path, python, profile);
        // Every screen, verdict, notification and history row shows these as
        // they stand: each is made one line of UTF-8 here, once.
        row.name = PrintableText::printable(row.name);
        row.detail = PrintableText::printable(row.detail);
        if (row.workingDirectory) row.workingDirectory = PrintableText::printable(*row.workingDirectory);
        row.runningSince = q.startTime;
        row.processCount = 1;
        row.footprintBytes = q.footprintBytes;
        row.cpuCores = u.cpuCores;
        row.diskBytesPerSecond = u.diskBytesPerSecond;
        row.energyImpact = u.energyImpact;
        row.pids = {q.pid};
        row.pidStarts = {q.started};

        // rows.size() is the position the row is about to take, so this has to precede the
        // push_back. Moving id is fine, as row.id already holds a copy.
        rowOfKey.emplace(std::move(id), rows.size());
        rows.push_back(std::move(row));
    }

    std::stable_sort(rows.begin(), rows.end(),
                     [](const AppUsage& a, const AppUsage& b) { return a.footprintBytes > b.footprintBytes; });
    return rows;
}

}  // namespace lumetry::AppGrouper
