#pragma once

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lumetry::testing {

// Levels of a chain that no path can name: even at one letter and a slash a
// level its path would be PATH_MAX long, one more than a system call takes.
inline constexpr int deeperThanAnyPath = PATH_MAX / 2;

// A scratch folder removed with everything in it when the test ends.
class TempTree {
public:
    TempTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumetry-disk-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("couldn't make a scratch folder at " + pattern);
        root_ = pattern;
        ::chmod(root_.c_str(), 0755);
    }
    ~TempTree()
    {
        // Trees deeper than a path can name are left to rm, which walks by
        // descriptors: the iterators below would hold every level's path.
        for (const auto& deep : deep_) {
            if (deep.find('\'') != std::string::npos) continue;
            const std::string command = "rm -rf -- '" + deep + "'";
            if (std::system(command.c_str()) != 0) break;
        }
        // Folders a test locked must be opened again before they can go.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 root_, std::filesystem::directory_options::skip_permission_denied, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
        }
        std::filesystem::remove_all(root_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }

    std::string dir(const std::string& rel) const
    {
        std::filesystem::create_directories(path(rel));
        return path(rel);
    }

    // A file whose blocks are really allocated (not sparse), filled with `byte`.
    std::string file(const std::string& rel, std::size_t bytes, char byte = 'x') const
    {
        const auto p = std::filesystem::path(path(rel));
        std::filesystem::create_directories(p.parent_path());
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) throw std::runtime_error("open failed: " + p.string());
        std::string chunk(64 * 1024, byte);
        std::size_t left = bytes;
        while (left > 0) {
            const auto n = std::min(left, chunk.size());
            if (::write(fd, chunk.data(), n) != static_cast<ssize_t>(n)) throw std::runtime_error("write failed");
            left -= n;
        }
        ::fsync(fd);
        ::close(fd);
        return p.string();
    }

    std::string link(const std::string& rel, const std::string& target) const
    {
        std::filesystem::create_symlink(target, path(rel));
        return path(rel);
    }

    // `depth` nested folders named "d0000000", "d0000001", ... inside the
    // folder `rel` (made when missing), each holding a file of `bytes`: made
    // through descriptors, since their paths soon outgrow what one system
    // call takes. False when a step failed.
    bool deepChain(const std::string& rel, int depth, std::size_t bytes = 100)
    {
        int at = ::open(dir(rel).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        deep_.push_back(path(rel));
        const std::string content(bytes, 'x');
        for (int i = 0; at >= 0 && i < depth; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "d%07d", i);
            const int next =
                ::mkdirat(at, name, 0755) == 0 ? ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
            ::close(at);
            at = next;
            if (at < 0) break;
            const int fd = ::openat(at, "f.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            const bool written = fd >= 0 && ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(bytes);
            if (fd >= 0) ::close(fd);
            if (!written) {
                ::close(at);
                return false;
            }
        }
        if (at < 0) return false;
        ::close(at);
        return true;
    }

private:
    std::string root_;
    std::vector<std::string> deep_;
};

inline std::uint64_t allocated(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

inline bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// What the file at `path` holds, whole; empty when it can't be read.
inline std::string contents(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in the folder at `path`, sorted.
inline std::vector<std::string> namesInside(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// How many descriptors this process has open.
inline std::size_t openDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// What `du -s -B1` says about a tree: its allocated bytes, each hard-linked
// file once, nothing on other file systems.
inline std::uint64_t duBytes(const std::string& path)
{
    const std::string command = "du -s -B1 -x '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return 0;
    unsigned long long bytes = 0;
    if (std::fscanf(pipe, "%llu", &bytes) != 1) bytes = 0;
    ::pclose(pipe);
    return bytes;
}

// Runs `body` in a child process as the unprivileged user "nobody" (root reads
// every folder, so refusals can only be seen without it). Returns the body's
// answer, or -1 when the child could not drop privileges.
inline int asNobody(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(255);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

// Waits for the child `pid` to end, for `within` at most: one still running
// then is killed and reaped. Its status, or none when it was killed so.
inline std::optional<int> reapWithin(pid_t pid, std::chrono::milliseconds within)
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    int status = 0;
    while (true) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) return status;
        if (ended < 0) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The answer of a child that ran past its time and was killed.
inline constexpr int tookTooLong = 254;
// The answer of a child that ended on a signal (an abort, a crash): never
// taken for mounting not being allowed, which skips.
inline constexpr int endedOnASignal = 253;

// Runs `body` in a child process with its own mount table, after `mountAll`
// made what it mounts there; what it mounted goes with the child. Returns the
// body's answer, -1 when mounting is not allowed here (`mountAll` says
// false), tookTooLong when the child runs past `within`, or endedOnASignal.
inline int inOwnMountTable(const std::function<bool()>& mountAll, const std::function<int()>& body,
                           std::chrono::milliseconds within = std::chrono::minutes(2))
{
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            !mountAll()) {
            ::_exit(255);
        }
        ::_exit(body());
    }
    const std::optional<int> status = reapWithin(pid, within);
    if (!status) return tookTooLong;
    if (!WIFEXITED(*status)) return endedOnASignal;
    if (WEXITSTATUS(*status) == 255) return -1;
    return WEXITSTATUS(*status);
}

// Runs `body` in a child process with its own mount table, after mounting a
// small fresh file system at each of `mountPoints` (folders that exist).
// Returns the body's answer, or -1 when mounting is not allowed here.
inline int withMounts(const std::vector<std::string>& mountPoints, const std::function<int()>& body)
{
    return inOwnMountTable(
        [&] {
            for (const auto& point : mountPoints) {
                if (::mount("lumetry-test", point.c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0) return false;
            }
            return true;
        },
        body);
}

// Runs `body` in a child process with its own mount table, after binding
// each source folder onto its target folder (both exist): a bind mount of the
// same file system, which shares the device number of what is around it.
// Returns the body's answer, or -1 when mounting is not allowed here.
inline int withBindMounts(const std::vector<std::pair<std::string, std::string>>& binds,
                          const std::function<int()>& body)
{
    return inOwnMountTable(
        [&] {
            for (const auto& [source, target] : binds) {
                if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
            }
            return true;
        },
        body);
}

// Runs `body` in a child process with its own mount table, after laying an
// overlay at `point` (a folder that exists) whose lower and upper layers are
// two fresh file systems, mounted beside it at `point`-lower and
// `point`-upper, as a live session's home is; `fillLower` fills the lower
// layer first, given its folder. A file in such an overlay reports its
// layer's device, not the overlay's. Returns the body's answer, or -1 when
// mounting is not allowed here.
inline int withOverlay(const std::string& point, const std::function<void(const std::string&)>& fillLower,
                       const std::function<int()>& body)
{
    return inOwnMountTable(
        [&] {
            const std::string lower = point + "-lower";
            const std::string upper = point + "-upper";
            std::error_code ec;
            for (const std::string& layer : {lower, upper}) {
                std::filesystem::create_directories(layer, ec);
                if (::mount("lumetry-test", layer.c_str(), "tmpfs", 0, "size=8m,mode=0755") != 0) return false;
            }
            fillLower(lower + "/layer");
            std::filesystem::create_directories(lower + "/layer", ec);
            std::filesystem::create_directories(upper + "/layer", ec);
            std::filesystem::create_directories(upper + "/work", ec);
            const std::string options =
                "lowerdir=" + lower + "/layer,upperdir=" + upper + "/layer,workdir=" + upper + "/work";
            return ::mount("lumetry-test", point.c_str(), "overlay", 0, options.c_str()) == 0;
        },
        body);
}

// Runs `body` in a child process as an ordinary user with its own mount
// table, after binding each source folder onto its target folder. As root
// the mounts are made first and the child then becomes "nobody" (hand it the
// files with giveToNobody); otherwise the child makes a user namespace of its
// own and gives up its rights over the files once the mounts are made.
// Either way a folder of mode 000 is closed to the body, mounts and all.
// Returns the body's answer, or -1 when mounting is not allowed here.
inline int asUserWithBindMounts(const std::vector<std::pair<std::string, std::string>>& binds,
                                const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (uid != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(255);
            const auto write = [](const char* file, const std::string& text) {
                const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
                const bool done = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
                if (fd >= 0) ::close(fd);
                return done;
            };
            if (!write("/proc/self/setgroups", "deny") ||
                !write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
                ::_exit(255);
            }
        } else if (::unshare(CLONE_NEWNS) != 0) {
            ::_exit(255);
        }
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(255);
        for (const auto& [source, target] : binds) {
            if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) ::_exit(255);
        }
        if (uid == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        } else {
            // The namespace's root keeps the owner's rights only: no capability.
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct none[2]{};
            if (::syscall(SYS_capset, &header, none) != 0) ::_exit(255);
        }
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

// Hands a folder and everything in it to the user "nobody" when running as
// root, so that a body run through asNobody may change it.
inline void giveToNobody(const std::string& path)
{
    if (::getuid() != 0) return;
    std::error_code ec;
    ::lchown(path.c_str(), 65534, 65534);
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        ::lchown(it->path().c_str(), 65534, 65534);
    }
}

// Gives the folder at `path` an access list that shuts the user `uid` out
// while everyone else may read it. False where the file system keeps no
// access lists.
inline bool shutOut(const std::string& path, std::uint32_t uid)
{
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    constexpr std::uint32_t none = 0xffffffff;
    // The kernel's format of system.posix_acl_access: version 2, then the
    // entries in the order of their tags.
    const Entry entries[] = {{0x01, 7, none}, {0x02, 0, uid}, {0x04, 5, none}, {0x10, 5, none}, {0x20, 5, none}};
    std::string value(4, '\0');
    value[0] = 2;
    value.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return ::setxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0;
}

}  // namespace lumetry::testing
