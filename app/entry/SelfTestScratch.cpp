/*
 * Path helpers for tests that make and delete real folders: the checks use lstat, so a link is
 * judged as a link and not by what it points to.
 */
#include "app/entry/SelfTestScratch.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "probe/disk/FreedesktopTrash.h"
#include "probe/disk/OpenedItem.h"
#include "probe/disk/RemoveTree.h"

namespace lumetry::SelfTestScratch {

namespace fs = std::filesystem;

std::string temporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void removeScratch(const std::string& root)
{
    std::error_code ec;
    // Only the parent is resolved, so a link in the root's own last component stays a link in the
    // path handed on.
    const fs::path parent = fs::canonical(fs::path(root).parent_path(), ec);
    if (ec) return;
    int error = 0;
    if (auto item = OpenedItem::open((parent / fs::path(root).filename()).string(), error)) {
        RemoveTree::removeAt(*item);
    }
}

bool landedInTrash(const std::string& path, const std::string& originalName)
{
    if (path.empty() || path.front() != '/') return false;
    struct stat st;
    const std::string name = fs::path(path).filename().string();
    // The name need only begin with the original: for "probe", "probe.2" passes too.
    return FreedesktopTrash::isTrashedItem(path) && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           name.rfind(originalName, 0) == 0;
}

}  // namespace lumetry::SelfTestScratch
