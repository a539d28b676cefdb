#pragma once

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "probe/FileDescriptor.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry::testing {

// Runs the program `argv[0]` (a full path) with its output thrown away, for
// `within` at most. Whether it ended with 0.
inline bool ranWithin(std::vector<std::string> argv, std::chrono::milliseconds within)
{
    std::vector<char*> args;
    for (std::string& word : argv) args.push_back(word.data());
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) ::_exit(126);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    const std::optional<int> status = reapWithin(pid, within);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// A small ext4 file system whose inodes are too small (128 bytes) to hold a
// birth time, made in the file `image` (holding a copy of the folder
// `contents`, where one is given: two made alike number their files alike,
// each of generation 0) and attached to a free loop device for
// as long as this lives; the device is let go when it goes, and by the kernel
// once nothing holds it, should the test end before. Mount it in a child with
// a mount table of its own (mountIn), so nothing outlives that child.
class LoopExt4 {
public:
    explicit LoopExt4(const std::string& image, const std::string& contents = {})
    {
        const char* mkfs = nullptr;
        for (const char* candidate : {"/usr/sbin/mkfs.ext4", "/sbin/mkfs.ext4"}) {
            if (::access(candidate, X_OK) == 0) {
                mkfs = candidate;
                break;
            }
        }
        if (!mkfs) {
            why_ = "mkfs.ext4 (e2fsprogs) isn't installed";
            return;
        }
        std::ofstream(image).close();
        std::vector<std::string> make{mkfs, "-q", "-F", "-I", "128", "-m", "0"};
        if (!contents.empty()) make.insert(make.end(), {"-d", contents});
        make.push_back(image);
        if (::truncate(image.c_str(), 8 << 20) != 0 || !ranWithin(make, std::chrono::seconds(60))) {
            why_ = "mkfs.ext4 couldn't make a file system in " + image;
            return;
        }
        const FileDescriptor file(::open(image.c_str(), O_RDWR | O_CLOEXEC));
        const FileDescriptor control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
        if (!file || !control) {
            why_ = std::string("no loop device can be had here: /dev/loop-control: ") + std::strerror(errno);
            return;
        }
        // Another process may take the free device first: then the next.
        for (int attempt = 0; attempt < 20 && !device_; ++attempt) {
            const int number = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
            if (number < 0) {
                why_ = std::string("no free loop device: ") + std::strerror(errno);
                return;
            }
            path_ = "/dev/loop" + std::to_string(number);
            FileDescriptor device(::open(path_.c_str(), O_RDWR | O_CLOEXEC));
            if (!device) {
                why_ = "no loop device can be had here: " + path_ + ": " + std::strerror(errno);
                return;
            }
            if (::ioctl(device.get(), LOOP_SET_FD, file.get()) != 0) {
                if (errno == EBUSY) continue;
                why_ = "no loop device can be had here: " + path_ + ": " + std::strerror(errno);
                return;
            }
            loop_info64 info{};
            info.lo_flags = LO_FLAGS_AUTOCLEAR;
            ::ioctl(device.get(), LOOP_SET_STATUS64, &info);
            device_ = std::move(device);
        }
        if (!device_) why_ = "every free loop device was taken by another process first";
    }
    ~LoopExt4()
    {
        if (device_) ::ioctl(device_.get(), LOOP_CLR_FD, 0);
    }
    LoopExt4(const LoopExt4&) = delete;
    LoopExt4& operator=(const LoopExt4&) = delete;

    // Why it can't be had here; empty when it is attached.
    const std::string& why() const { return why_; }
    const std::string& device() const { return path_; }

    // Runs `body` in a child with a mount table of its own, with the file
    // system mounted at `point` (a folder that exists), unmounted after it;
    // the child is killed once it runs past `within`. The body's answer, -1
    // when it couldn't be mounted, or tookTooLong.
    int mountIn(const std::string& point, const std::function<int()>& body,
                std::chrono::milliseconds within = std::chrono::minutes(1)) const
    {
        return inOwnMountTable(
            [&] {
                // Nor does it outlive this process.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                return ::mount(path_.c_str(), point.c_str(), "ext4", MS_NOSUID | MS_NODEV, nullptr) == 0;
            },
            [&] {
                const int answer = body();
                ::umount2(point.c_str(), MNT_DETACH);
                return answer;
            },
            within);
    }

private:
    std::string why_;
    std::string path_;
    FileDescriptor device_;
};

// Whether the loop device at `device` is attached to the file `image` now.
inline bool attachedTo(const std::string& device, const std::string& image)
{
    const std::string name = device.substr(device.rfind('/') + 1);
    std::string backing;
    std::getline(std::ifstream("/sys/block/" + name + "/loop/backing_file"), backing);
    return !backing.empty() && backing == image;
}

}  // namespace lumetry::testing
