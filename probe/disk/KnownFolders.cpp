#include "probe/disk/KnownFolders.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/base/PathParts.h"
#include "core/storage/PathComponents.h"

namespace lumetry {

namespace {

// `spelled` walked from "/" down, each folder that exists looked at: a known
// one restarts the spelling from where it is known; with `learn`, every one
// not known yet is learnt under the spelling reached so far.
std::optional<std::string> walk(std::string_view spelled, const KnownFolders::Spellings& spellings,
                                KnownFolders::Spellings* learn)
{
    if (!PathComponents::isAbsolute(spelled)) return std::nullopt;
    std::string actual = "/";
    std::string known = "/";
    bool missing = false;
    const auto meet = [&]() -> bool {
        struct stat status;
        if (::lstat(actual.c_str(), &status) != 0) {
            if (errno != ENOENT) return false;
            missing = true;
            return true;
        }
        const FileKey key{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
        if (auto found = spellings.find(key); found != spellings.end()) {
            known = found->second;
        } else if (learn) {
            learn->emplace(key, known);
        }
        return true;
    };
    if (!meet()) return std::nullopt;
    for (const std::string_view piece : PathParts::pieces(spelled)) {
        actual = PathParts::child(actual, piece);
        known = PathParts::child(known, piece);
        if (!missing && !meet()) return std::nullopt;
    }
    return known;
}

}  // namespace

std::string KnownFolders::learn(std::string_view spelled)
{
    return walk(spelled, spellings_, &spellings_).value_or(std::string(spelled));
}

std::optional<std::string> KnownFolders::known(std::string_view spelled) const
{
    return walk(spelled, spellings_, nullptr);
}

}  // namespace lumetry
