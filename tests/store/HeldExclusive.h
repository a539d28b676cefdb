#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

extern char** environ;

namespace lumetry::test {

// Another program holding a database in an exclusive transaction, as a backup
// does or `sqlite3 FILE 'BEGIN EXCLUSIVE; ...'`: SQLite's own shell, in a
// process of its own, fed through a pipe. Readers of a write-ahead log go on;
// every writer waits out its busy timeout and gets SQLITE_BUSY, and so does
// a connection that would switch the file to a write-ahead log.
class HeldExclusive {
public:
    explicit HeldExclusive(const std::string& database)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::string program = "sqlite3", batch = "-batch", file = database;
        char* argv[] = {program.data(), batch.data(), file.data(), nullptr};
        const int spawned = posix_spawnp(&child_, "sqlite3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        commands_ = in[1];
        answers_ = out[0];
        if (spawned != 0) {
            child_ = -1;
            release();
            throw std::runtime_error("sqlite3 didn't start (the package sqlite3 holds it)");
        }
        // The answer comes once the lock is taken.
        const std::string hold = "BEGIN EXCLUSIVE;\nSELECT 'held';\n";
        std::string answer;
        char c = 0;
        if (write(commands_, hold.data(), hold.size()) == static_cast<ssize_t>(hold.size())) {
            while (read(answers_, &c, 1) == 1 && c != '\n') answer += c;
        }
        if (answer != "held") {
            release();
            throw std::runtime_error("sqlite3 didn't take the lock: " + answer);
        }
    }
    ~HeldExclusive() { release(); }
    HeldExclusive(const HeldExclusive&) = delete;
    HeldExclusive& operator=(const HeldExclusive&) = delete;

    // The shell reads the end of its input and quits, rolling back and letting go.
    void release()
    {
        if (commands_ >= 0) close(commands_);
        commands_ = -1;
        if (child_ > 0) {
            int status = 0;
            waitpid(child_, &status, 0);
        }
        child_ = -1;
        if (answers_ >= 0) close(answers_);
        answers_ = -1;
    }

private:
    pid_t child_ = -1;
    int commands_ = -1;
    int answers_ = -1;
};

}  // namespace lumetry::test
