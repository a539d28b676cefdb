#include "probe/disk/ScanCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "core/base/DataFolder.h"
#include "core/base/PathParts.h"
#include "core/storage/SizeTreeJson.h"
#include "probe/AppDataFolder.h"
#include "probe/FileDescriptor.h"
#include "probe/PrivateFolders.h"
#include "probe/SystemError.h"
#include "probe/disk/WriteAll.h"

namespace lumetry {

namespace {

// Whether arrays and objects in JSON text nest deeper than `limit`; brackets
// inside strings don't count.
bool nestedDeeperThan(const std::string& text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Past any count a disk holds, and still exact as a double.
constexpr std::int64_t countLimit = std::int64_t{1} << 53;
// About 3,000 years either side of 1970.
constexpr double dateLimit = 1e11;

bool plausible(Date date)
{
    return std::isfinite(date.secondsSince1970) && std::abs(date.secondsSince1970) <= dateLimit;
}

// Every number the screens compute with stays in range: a folder's children
// and rest fit within its own size, so no sum of sizes wraps anywhere in the
// tree; counts are never negative and leave room to add the listed entries;
// dates are finite and near enough to convert.
bool sound(const SizeNode& root)
{
    std::vector<const SizeNode*> stack{&root};
    while (!stack.empty()) {
        const SizeNode& node = *stack.back();
        stack.pop_back();
        if (node.restCount < 0 || node.restCount > countLimit) return false;
        if (node.lastUsed && !plausible(*node.lastUsed)) return false;
        std::uint64_t sum = node.restBytes;
        for (const SizeNode& child : node.children) {
            if (__builtin_add_overflow(sum, child.bytes, &sum)) return false;
            stack.push_back(&child);
        }
        if (sum > node.bytes) return false;
    }
    return true;
}

}  // namespace

std::string ScanCache::defaultPath(const std::string& dataHome)
{
    return dataHome + "/" + std::string(DataFolder::name) + "/space-map.json";
}

std::string ScanCache::defaultPath() { return defaultPath(AppDataFolder::applicationSupport()); }

void ScanCache::save(const CachedScan& scan) const
{
    if (const int error = makePrivateFolders(PathParts::parent(path))) throw ScanCacheError(systemErrorText(error));
    nlohmann::ordered_json envelope;
    envelope["version"] = scan.version;
    envelope["tree"] = SizeTreeJson::encode(scan.tree);
    envelope["scannedAt"] = scan.scannedAt.secondsSinceReferenceDate();
    envelope["root"] = scan.root;
    envelope["access"] = std::string(FullDiskAccess::rawValue(scan.access));
    // The tree writes names that aren't UTF-8 as hex beside their text; replace rather than fail if any other did.
    const std::string text = envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) throw ScanCacheError(systemErrorText(errno));
    int error = writeAll(fd.get(), text);
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    // A failed close can be the first word of a failed write.
    if (const int closeError = fd.close(); error == 0) error = closeError;
    if (error != 0) {
        ::unlink(temporary.c_str());
        throw ScanCacheError(systemErrorText(error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        throw ScanCacheError(systemErrorText(renameError));
    }
}

std::optional<CachedScan> ScanCache::load() const
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    try {
        // The tree decoder caps nesting; the parser itself must not build a
        // deeper value either. Checked in one pass over the text: the parser's
        // own callback costs time in proportion to a folder's child count for
        // every child.
        const std::string text = buffer.str();
        if (nestedDeeperThan(text, 2 * SizeTreeJson::maxDepth + 5)) return std::nullopt;
        const auto json = nlohmann::json::parse(text);
        if (!json.is_object()) return std::nullopt;
        for (const char* key : {"version", "tree", "scannedAt", "root", "access"}) {
            if (!json.contains(key)) return std::nullopt;
        }
        const auto& version = json["version"];
        if (!version.is_number_integer() || version.get<std::int64_t>() != CachedScan::currentVersion) {
            return std::nullopt;
        }
        if (!json["scannedAt"].is_number() || !json["root"].is_string() || !json["access"].is_string()) {
            return std::nullopt;
        }
        const auto access = fromRaw<FullDiskAccess::State>(json["access"].get<std::string>());
        if (!access) return std::nullopt;
        CachedScan scan{.version = CachedScan::currentVersion,
                        .tree = SizeTreeJson::decode(json["tree"]),
                        .scannedAt = Date::fromSecondsSinceReferenceDate(json["scannedAt"].get<double>()),
                        .root = json["root"].get<std::string>(),
                        .access = *access};
        if (!plausible(scan.scannedAt) || !sound(scan.tree)) return std::nullopt;
        return scan;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace lumetry
