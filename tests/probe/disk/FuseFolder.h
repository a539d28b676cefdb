#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "tests/probe/disk/TempTree.h"

namespace lumetry::testing {

// A folder shown again through FUSE (bindfs), as encrypted, cloud-drive and
// bindfs folders are: its server, not the kernel, answers each call, and
// passes on what it likes of it (bindfs passes on ioctls).
class FuseFolder {
public:
    FuseFolder()
    {
        for (const char* candidate : {"/usr/bin/bindfs", "/bin/bindfs"}) {
            if (::access(candidate, X_OK) == 0) {
                bindfs_ = candidate;
                break;
            }
        }
        if (bindfs_.empty()) {
            why_ = "bindfs isn't installed";
        } else if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = "/dev/fuse is missing or can't be opened here";
        }
    }

    // Why no FUSE folder can be had here; empty when one can.
    const std::string& why() const { return why_; }

    // Runs `body` in a child with a mount table of its own, with `source` (a
    // folder) shown through FUSE at `point` (a folder that exists); the server
    // goes when the body ends, and so does the mount. The body's answer, -1
    // when it couldn't be mounted here, tookTooLong or endedOnASignal.
    int mountIn(const std::string& source, const std::string& point, const std::function<int()>& body,
                std::chrono::milliseconds within = std::chrono::minutes(1)) const
    {
        pid_t server = -1;
        return inOwnMountTable(
            [&] {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                server = ::fork();
                if (server < 0) return false;
                if (server == 0) {
                    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
                    if (null >= 0) {
                        ::dup2(null, 1);
                        ::dup2(null, 2);
                    }
                    ::execl(bindfs_.c_str(), bindfs_.c_str(), "-f", source.c_str(), point.c_str(),
                            static_cast<char*>(nullptr));
                    ::_exit(127);
                }
                // Mounted once the folder answers as FUSE; a server that ended
                // mounted nothing.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (std::chrono::steady_clock::now() < deadline) {
                    struct statfs fs {};
                    if (::statfs(point.c_str(), &fs) == 0 && fs.f_type == fuseMagic) return true;
                    if (::waitpid(server, nullptr, WNOHANG) == server) return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                return false;
            },
            [&] {
                const int answer = body();
                ::umount2(point.c_str(), MNT_DETACH);
                ::kill(server, SIGTERM);
                reapWithin(server, std::chrono::seconds(10));
                return answer;
            },
            within);
    }

private:
    static constexpr long fuseMagic = 0x65735546;

    std::string bindfs_;
    std::string why_;
};

}  // namespace lumetry::testing
