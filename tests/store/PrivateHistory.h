#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "store/HistoryStore.h"
#include "tests/support/FileMode.h"

namespace lumetry::test {

// A history, its log and its index as a Lumetry that ended while recording
// leaves them, made with the mode the umask gives; the log holds its tables.
// False when they couldn't be made so.
inline bool leaveHistoryAsAnEndedRunDoes(const std::string& file)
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
        struct stat st {};
        if (::stat((file + suffix).c_str(), &st) != 0 || st.st_size == 0) return false;
    }
    return true;
}

// The same, each then made readable by everyone.
inline bool leaveHistoryReadableByAll(const std::string& file)
{
    if (!leaveHistoryAsAnEndedRunDoes(file)) return false;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (::chmod((file + suffix).c_str(), 0644) != 0) return false;
    }
    return true;
}

}  // namespace lumetry::test
