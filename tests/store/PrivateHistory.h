#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "store/HistoryStore.h"

namespace lumetry::test {

// A file's permission bits in octal, as chmod takes them ("0600"), or
// "missing".
inline std::string modeOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(st.st_mode & 07777));
    return text;
}

// The process's umask for the length of a test.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// A history, its log and its index as a Lumetry that ended while recording
// leaves them, each then made readable by everyone; the log holds its
// tables. False when they couldn't be made so.
inline bool leaveHistoryReadableByAll(const std::string& file)
{
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Never closed: the log and index stay as they were.
        try {
            static std::optional<HistoryStore> left;
            left.emplace(file);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string path = file + suffix;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || st.st_size == 0 || ::chmod(path.c_str(), 0644) != 0) return false;
    }
    return true;
}

}  // namespace lumetry::test
