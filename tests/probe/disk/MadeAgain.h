#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace lumetry::testing {

// Makes a new empty folder or file at `path`, where the item of inode number
// `freed` was just deleted, and gives it that number as ext4 hands a freed
// one out again: a new item takes the lowest free number of its group, so
// stand-ins are made beside `path` until one is given `freed` (each other one
// fills a lower number another test freed meanwhile), and that one is renamed
// to `path`. The stand-ins go again. False when another file took the number
// first, or the file system hands out numbers otherwise (tmpfs never reuses one).
inline bool madeAgainWithInode(const std::string& path, ino_t freed, bool folder)
{
    constexpr int mostStandIns = 4096;
    std::vector<std::string> standIns;
    bool given = false;
    for (int i = 0; i < mostStandIns && !given; ++i) {
        const std::string standIn = path + ".again-" + std::to_string(i);
        if (folder) {
            if (::mkdir(standIn.c_str(), 0755) != 0) break;
        } else {
            const int fd = ::open(standIn.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) break;
            ::close(fd);
        }
        struct stat made {};
        if (::lstat(standIn.c_str(), &made) == 0 && made.st_ino == freed) {
            given = ::rename(standIn.c_str(), path.c_str()) == 0;
            if (given) break;
        }
        standIns.push_back(standIn);
    }
    for (const std::string& standIn : standIns) folder ? ::rmdir(standIn.c_str()) : ::unlink(standIn.c_str());
    return given;
}

// Whether the file system of folder `in` gives a deleted file's and a
// deleted folder's number to a new one: where it never does, an item made
// again can't pass for the one deleted, and a test of that shows nothing.
inline bool givesFreedNumbersAgain(const std::string& in)
{
    const std::string path = in + "/.freed-number";
    for (const bool folder : {true, false}) {
        const bool made = folder ? ::mkdir(path.c_str(), 0755) == 0 : [&] {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            return fd >= 0 && ::close(fd) == 0;
        }();
        struct stat first {};
        if (!made || ::lstat(path.c_str(), &first) != 0) return false;
        folder ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
        const bool given = madeAgainWithInode(path, first.st_ino, folder);
        folder ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
        if (!given) return false;
    }
    return true;
}

}  // namespace lumetry::testing
