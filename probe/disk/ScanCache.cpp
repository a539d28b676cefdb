#include "probe/disk/ScanCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/storage/SizeTreeJson.h"
#include "probe/AppDataFolder.h"
#include "probe/DataFolder.h"
#include "probe/PrivateFolders.h"
#include "probe/SystemError.h"
#include "probe/disk/PathText.h"
#include "probe/disk/WriteAll.h"

namespace lumetry {

std::string ScanCache::defaultPath(const std::string& dataHome)
{
    return dataHome + "/" + std::string(DataFolder::name) + "/space-map.json";
}

std::string ScanCache::defaultPath()
{
    return defaultPath(AppDataFolder::applicationSupport());
}

void ScanCache::save(const CachedScan& scan) const
{
    if (const int error = makePrivateFolders(PathText::parentOf(path))) throw ScanCacheError(systemErrorText(error));
    nlohmann::ordered_json envelope;
    envelope["version"] = scan.version;
    envelope["tree"] = SizeTreeJson::encode(scan.tree);
    envelope["scannedAt"] = scan.scannedAt.secondsSinceReferenceDate();
    envelope["root"] = scan.root;
    envelope["access"] = std::string(FullDiskAccess::rawValue(scan.access));
    // Names that aren't UTF-8 never reach a tree; replace rather than fail if one did.
    const std::string text = envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw ScanCacheError(systemErrorText(errno));
    if (const int error = writeAll(fd, text)) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw ScanCacheError(systemErrorText(error));
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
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
        // The tree decoder caps nesting; the parser itself must not recurse
        // without limit either, so depth is checked while parsing.
        bool tooDeep = false;
        const auto guard = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            if (event == nlohmann::json::parse_event_t::object_start ||
                event == nlohmann::json::parse_event_t::array_start) {
                if (depth > 2 * SizeTreeJson::maxDepth + 4) tooDeep = true;
            }
            return !tooDeep;
        };
        const auto json = nlohmann::json::parse(buffer.str(), guard);
        if (tooDeep || !json.is_object()) return std::nullopt;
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
