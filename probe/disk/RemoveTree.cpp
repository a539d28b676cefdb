#include "probe/disk/RemoveTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace lumetry::RemoveTree {

namespace {

int remove(int parentFd, const std::string& name, dev_t device, const std::string& path, const FolderCheck& check,
           bool top);

int emptyFolder(int fd, dev_t device, const std::string& path, const FolderCheck& check)
{
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        names.emplace_back(n);
    }
    int result = 0;
    for (const auto& n : names) {
        result = remove(::dirfd(dir), n, device, path + "/" + n, check, false);
        if (result != 0) break;
    }
    ::closedir(dir);
    return result;
}

int remove(int parentFd, const std::string& name, dev_t device, const std::string& path, const FolderCheck& check,
           bool top)
{
    struct stat st;
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(parentFd, name.c_str(), 0) != 0 && errno != ENOENT) return errno;
        return 0;
    }
    if (st.st_dev != device) return EXDEV;
    // Checked on the folder about to be opened, not on an earlier look at it.
    if (!top && check && !check(path, name)) return ECANCELED;
    const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        ::close(fd);
        return EAGAIN;  // swapped between the status and the open
    }
    if (const int error = emptyFolder(fd, device, path, check); error != 0) return error;
    if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return errno;
    return 0;
}

}  // namespace

int removeAt(int parentFd, const std::string& name, dev_t device)
{
    return remove(parentFd, name, device, name, FolderCheck{}, true);
}

int removeAt(int parentFd, const std::string& name, dev_t device, const std::string& path, const FolderCheck& check)
{
    return remove(parentFd, name, device, path, check, true);
}

}  // namespace lumetry::RemoveTree
