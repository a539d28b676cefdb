#pragma once

namespace lumetry {

// Owns one open file descriptor and closes it when it goes, so no path out
// of a function can leak one. Closing keeps errno as it was: the error a
// caller is about to report is the one that made it give up.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const noexcept { return fd_; }
    bool isOpen() const noexcept { return fd_ >= 0; }
    explicit operator bool() const noexcept { return isOpen(); }

    // Gives the descriptor up without closing it.
    int release() noexcept;
    // Closes the one held (if any) and holds `fd` instead.
    void reset(int fd = -1) noexcept;
    // Closes now and returns 0 or the errno value of the close, for files
    // whose last write only shows its failure there.
    int close() noexcept;

private:
    int fd_ = -1;
};

}  // namespace lumetry
