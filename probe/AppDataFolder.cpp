/*
 * Finds the user's base folders for data, settings and state, and moves or creates the program's
 * own folder below such a base. The lookups without arguments and the "For" variants fill in
 * environment values and pass them to the two-argument forms, which all end in xdgHome and fall
 * back on userHome. Of the last two steps, migrate has to come before create: once create has made
 * the folder under the new name, the former one is no longer moved.
 */
#include "probe/AppDataFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/base/DataFolder.h"
#include "core/base/PathParts.h"
#include "probe/DataFolderError.h"
#include "probe/OwnerOnly.h"
#include "probe/PrivateFolders.h"
#include "probe/RenameNoReplace.h"
#include "probe/SystemError.h"

namespace lumetry::AppDataFolder {

namespace {

// An unset, an empty and a relative value all count as not given, so callers go on to their
// fallback.
bool isAbsolute(std::optional<std::string_view> p) { return p && !p->empty() && p->front() == '/'; }

[[noreturn]] void fail(int error) { throw DataFolderError(systemErrorText(error)); }

std::optional<std::string> passwordHome()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no size, and the fixed size is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    // Copied here because pw_dir points into buffer, which is gone once the function returns.
    return std::string(found->pw_dir);
}

// The view points into the environment itself, so it has to be used before the variable is
// changed; the lookups here copy it into a string.
std::optional<std::string_view> environment(const char* key)
{
    const char* value = std::getenv(key);
    if (!value) return std::nullopt;
    return std::string_view(value);
}

bool existsNoFollow(const std::string& p)
{
    struct stat st {};
    // lstat looks at the link itself, so a symbolic link whose target is missing still counts as
    // something at that name.
    return ::lstat(p.c_str(), &st) == 0;
}

// An XDG home: the variable's value when it is absolute, else `usual` below
// the user's home folder.
std::string xdgHome(std::optional<std::string_view> given, std::optional<std::string_view> home, const char* usual)
{
    if (isAbsolute(given)) return std::string(*given);
    const std::string h = userHome(home);
    // Stays empty when there is no home, so that callers can tell; appending `usual` would give a
    // path that belongs to no user.
    if (h.empty()) return {};
    return PathParts::child(h, usual);
}

}  // namespace

std::string applicationSupport(std::optional<std::string_view> xdgDataHome, std::optional<std::string_view> home)
{
    return xdgHome(xdgDataHome, home, ".local/share");
}

std::string applicationSupport() { return applicationSupport(environment("XDG_DATA_HOME"), environment("HOME")); }

std::string applicationSupportFor(std::string_view home)
{
    return applicationSupport(environment("XDG_DATA_HOME"), home);
}

std::string configHome(std::optional<std::string_view> xdgConfigHome, std::optional<std::string_view> home)
{
    return xdgHome(xdgConfigHome, home, ".config");
}

std::string configHome() { return configHome(environment("XDG_CONFIG_HOME"), environment("HOME")); }

std::string configHomeFor(std::string_view home) { return configHome(environment("XDG_CONFIG_HOME"), home); }

std::string stateHome(std::optional<std::string_view> xdgStateHome, std::optional<std::string_view> home)
{
    return xdgHome(xdgStateHome, home, ".local/state");
}

std::string stateHome() { return stateHome(environment("XDG_STATE_HOME"), environment("HOME")); }

std::string stateHomeFor(std::string_view home) { return stateHome(environment("XDG_STATE_HOME"), home); }

std::string userHome(std::optional<std::string_view> home)
{
    std::string found;
    if (isAbsolute(home)) {
        found = std::string(*home);
    } else if (auto entry = passwordHome(); isAbsolute(entry)) {
        found = *entry;
    }
    // One spelling for every comparison: "/home/me/" is /home/me.
    while (found.size() > 1 && found.back() == '/') found.pop_back();
    return found;
}

std::string userHome() { return userHome(environment("HOME")); }

std::string url(std::string_view base) { return PathParts::child(base, DataFolder::name); }

std::string formerUrl(std::string_view base) { return PathParts::child(base, DataFolder::formerName); }

DataFolderMove migrate(std::string_view base)
{
    // AT_FDCWD makes rename take the paths as an ordinary rename would, relative ones from the
    // working directory. The lambda captures nothing, which lets it convert to the plain function
    // pointer the other overload takes.
    return migrate(base,
                   [](const char* from, const char* to) { return renameNoReplace(AT_FDCWD, from, AT_FDCWD, to); });
}

DataFolderMove migrate(std::string_view base, NoReplaceRename rename)
{
    if (base.empty()) return DataFolderMove::nothingToMove;
    const std::string current = url(base);
    const std::string former = formerUrl(base);
    // The new name is tested without following links and the former one as a folder. The former
    // folder is therefore never moved onto a link, even a dangling one.
    DataFolderMove decision = DataFolder::move(existsNoFollow(current), isFolder(former));
    if (decision != DataFolderMove::move) return decision;

    int error = rename(former.c_str(), current.c_str());
    if (error == 0) return DataFolderMove::move;
    // Something can appear at the new name between the test above and the rename. The rename
    // refuses to replace it, and this is then reported as two folders kept, not as an error.
    if (error == EEXIST) return DataFolderMove::keepBoth;
    fail(error);
}

std::string create(std::string_view base)
{
    // A relative base would put the folder below whatever the working directory happens to be, so
    // it is refused like a missing one.
    if (base.empty() || base.front() != '/') fail(ENOENT);
    std::string folder = url(base);
    if (const int error = makePrivateFolders(folder)) fail(error);
    // One made before by hand or put back by a restore is made private as
    // well: whoever may enter it may hold the lock a running Lumetry keeps there.
    if (const int error = OwnerOnly::makeAt(folder)) fail(error);
    return folder;
}

}  // namespace lumetry::AppDataFolder
