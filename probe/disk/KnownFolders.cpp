#include "probe/disk/KnownFolders.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/base/PathParts.h"
#include "core/storage/PathComponents.h"

namespace lumetry {

namespace {

// What each folder met is, by its actual path, looked at once for a run of
// walks; none for one that isn't there.
using Looks = std::unordered_map<std::string, std::optional<FileKey>>;

// `spelled` walked from "/" down, each folder that exists looked at: a known
// one restarts the spelling from where it is known; with `learn`, every one
// not known yet is learnt under the spelling reached so far.
std::optional<std::string> walk(std::string_view spelled, const KnownFolders::Spellings& spellings,
                                KnownFolders::Spellings* learn, Looks& looks)
{
    if (!PathComponents::isAbsolute(spelled)) return std::nullopt;
    std::string actual = "/";
    std::string known = "/";
    bool missing = false;
    const auto meet = [&]() -> bool {
        auto looked = looks.find(actual);
        if (looked == looks.end()) {
            struct stat status;
            std::optional<FileKey> key;
            if (::lstat(actual.c_str(), &status) == 0) {
                key = FileKey{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
            } else if (errno != ENOENT) {
                return false;
            }
            looked = looks.emplace(actual, key).first;
        }
        if (!looked->second) {
            missing = true;
            return true;
        }
        if (auto found = spellings.find(*looked->second); found != spellings.end()) {
            known = found->second;
        } else if (learn) {
            learn->emplace(*looked->second, known);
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
    learnt_.emplace_back(spelled);
    Looks looks;
    return walk(spelled, spellings_, &spellings_, looks).value_or(std::string(spelled));
}

std::optional<std::string> KnownFolders::known(std::string_view spelled) const
{
    // Learnt again from the disk as it is now, in the same order, so each
    // folder that is still what it was keeps the spelling it had.
    Spellings now;
    Looks looks;
    for (const std::string& path : learnt_) walk(path, now, &now, looks);
    return walk(spelled, now, nullptr, looks);
}

}  // namespace lumetry
