#include "probe/disk/ScanCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/base/PathParts.h"
#include "core/storage/SizeTreeJson.h"
#include "probe/AppDataFolder.h"
#include "probe/DataFolder.h"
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
        const int error = errno;
        ::unlink(temporary.c_str());
        throw ScanCacheError(systemErrorText(error));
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
        return scan;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace lumetry
