#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace lumetry::testing {

// A real process started with `argv`, as a launcher starts it: with a PATH,
// `environment` besides, in `folder` when one is given. Its input is a pipe
// it may wait on, its output one it may say "ready" on. It and every process
// it starts are killed, and it is reaped, when the test is done with it, and
// not before.
class StartedProcess {
public:
    explicit StartedProcess(std::vector<std::string> argv, const std::vector<std::string>& environment = {},
                            std::string folder = {})
        : argv_(std::move(argv)), environment_{"PATH=/usr/bin:/bin"}, folder_(std::move(folder))
    {
        environment_.insert(environment_.end(), environment.begin(), environment.end());
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        // Made before the fork: the child calls nothing that allocates.
        std::vector<char*> args, variables;
        for (std::string& word : argv_) args.push_back(word.data());
        args.push_back(nullptr);
        for (std::string& variable : environment_) variables.push_back(variable.data());
        variables.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // A group of its own, so whatever it starts goes with it.
            ::setpgid(0, 0);
            if (!folder_.empty() && ::chdir(folder_.c_str()) != 0) ::_exit(125);
            if (::dup2(in[0], 0) < 0 || ::dup2(out[1], 1) < 0) ::_exit(126);
            ::execve(args[0], args.data(), variables.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~StartedProcess()
    {
        end();
        if (output_ >= 0) ::close(output_);
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Whether it said it runs, within ten seconds.
    bool ready() const
    {
        if (pid_ <= 0) return false;
        pollfd said{.fd = output_, .events = POLLIN, .revents = 0};
        char text[6] = {};
        return ::poll(&said, 1, 10'000) == 1 && ::read(output_, text, 5) == 5 && std::string(text) == "ready";
    }

    // Whether it writes back a line written to its input, within ten seconds:
    // how a program that copies its input to its output says it runs.
    bool answers() const
    {
        // One that ended fails the test rather than ending it.
        std::signal(SIGPIPE, SIG_IGN);
        return input_ >= 0 && ::write(input_, "ready\n", 6) == 6 && ready();
    }

    // It and the processes it started, and theirs, as /proc has them now.
    std::vector<pid_t> tree() const
    {
        std::vector<pid_t> found;
        if (pid_ > 0) found.push_back(pid_);
        for (std::size_t i = 0; i < found.size(); ++i) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
                const std::string name = entry.path().filename().string();
                if (name.find_first_not_of("0123456789") != std::string::npos) continue;
                std::string stat;
                std::getline(std::ifstream(entry.path() / "stat"), stat);
                // "PID (NAME) STATE PPID ...": the name may hold anything but the last ')'.
                const std::size_t close = stat.rfind(')');
                if (close == std::string::npos) continue;
                int parent = 0;
                char state = 0;
                if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == found[i])
                    found.push_back(std::stoi(name));
            }
        }
        return found;
    }

    // The process of its tree that runs the program at `program` (links
    // resolved), once one does, within ten seconds; -1 when none comes.
    pid_t running(const std::string& program) const
    {
        std::error_code error;
        const std::filesystem::path wanted = std::filesystem::canonical(program, error);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!error && std::chrono::steady_clock::now() < deadline) {
            for (const pid_t pid : tree()) {
                std::error_code unreadable;
                if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", unreadable) == wanted)
                    return pid;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // Closes its input, and waits up to ten seconds for it to end, unreaped.
    bool endUnreaped()
    {
        end();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
            if (info.si_pid == pid_) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    void end()
    {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }

    std::vector<std::string> argv_, environment_;
    std::string folder_;
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1;
};

}  // namespace lumetry::testing
