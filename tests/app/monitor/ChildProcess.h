#pragma once

#include <csignal>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/live/WaitFor.h"

extern char** environ;

// A process the test starts itself and always ends and reaps.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> argv)
    {
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }

    pid_t pid() const { return pid_; }

    // The kernel's name of the process (it changes when a shell execs).
    std::string comm() const
    {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/comm");
        std::string name;
        std::getline(in, name);
        return name;
    }
    bool waitForName(const std::string& name) const
    {
        return waitFor([&] { return comm() == name; }, 60000);
    }

    // Running and not yet ended (a zombie has ended).
    bool running() const
    {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string text;
        std::getline(in, text);
        const auto close = text.rfind(')');
        return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
    }

    // Reaps it, so that its pid is free again; the exit status, -1 when none.
    int stop()
    {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};
