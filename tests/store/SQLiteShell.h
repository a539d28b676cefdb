/*
 * Starts the sqlite3 program with its output on a pipe, reads that to its end, and returns it
 * split into lines, throwing if the program can't start or ends badly.
 */
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace lumetry::test {

// The lines SQLite's own shell prints for `sql` on `database`, opened read-only,
// values separated by '|': a reading of the file that shares no code with the
// store's queries.
inline std::vector<std::string> sqliteShell(const std::string& database, const std::string& sql)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string program = "sqlite3", batch = "-batch", readOnly = "-readonly", file = database, text = sql;
    // No command shell comes between, so quotes in the SQL need no escaping.
    char* argv[] = {program.data(), batch.data(), readOnly.data(), file.data(), text.data(), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "sqlite3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this end stays open here, the read below never sees the end of the output.
    close(out[1]);
    std::string printed;
    char buffer[4096];
    // Read before waiting: a child blocked on a full pipe would never exit.
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, n);
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("sqlite3 failed on: " + sql);
    std::vector<std::string> lines;
    // "a|b\n\nc\n" gives "a|b", "" and "c": the last newline adds no empty line.
    for (std::size_t start = 0, end; start < printed.size(); start = end + 1) {
        end = printed.find('\n', start);
        if (end == std::string::npos) end = printed.size();
        lines.push_back(printed.substr(start, end - start));
    }
    return lines;
}

}  // namespace lumetry::test
