#pragma once

#include <dirent.h>
#include <memory>
#include <string>
#include <vector>

#include "probe/FileDescriptor.h"

namespace lumetry {

// A file held open between reads (see FileSource::readKept).
class KeptFile {
public:
    bool isOpen() const { return fd_.isOpen(); }
    void close() { fd_.reset(); }

private:
    friend class FileSource;
    FileDescriptor fd_;
};

// A folder held open between listings (see FileSource::listKept).
class KeptFolder {
public:
    bool isOpen() const { return dir_ != nullptr; }
    void close() { dir_.reset(); }

private:
    friend class FileSource;
    struct Closer {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    std::unique_ptr<DIR, Closer> dir_;
};

// The readers' only way to the file system: small whole-file reads, link
// targets and folder listings. Tests substitute one that counts or refuses.
class FileSource {
public:
    virtual ~FileSource() = default;

    // Replaces `out` with the bytes of the regular file; false when it cannot
    // be opened or read, is no regular file (a pipe, a device) or holds more
    // than `maxBytes`.
    virtual bool read(const std::string& path, std::string& out) const;
    static constexpr std::size_t maxBytes = 16u << 20;
    // Like read(), but only a file of the kernel's own /proc: false for one
    // on any other file system (a copy mounted over it, say).
    bool readProc(const std::string& path, std::string& out) const;
    // Like read(), but the file stays open in `file` and is read again from
    // its start next time: a /proc file read every few seconds costs the
    // kernel more to open than to read. Only for files rewritten in place, as
    // /proc's are. A held file that no longer reads (its process ended) is
    // closed and `path` opened afresh once; on false `file` is closed.
    virtual bool readKept(const std::string& path, KeptFile& file, std::string& out) const;
    // Replaces `out` with the target of the link; false when there is none.
    virtual bool readLink(const std::string& path, std::string& out) const;
    // Replaces `names` with the folder's entries (without "." and ".."), in
    // the order the system gives them; false when it cannot be listed.
    virtual bool list(const std::string& folder, std::vector<std::string>& names) const;
    // Like list(), but the folder stays open in `kept` and is listed again
    // from its start next time. Only for folders that last as long as the
    // machine, as those of /proc and /sys do. On false `kept` is closed.
    virtual bool listKept(const std::string& folder, KeptFolder& kept, std::vector<std::string>& names) const;
    // Whether anything exists at the path, links not followed.
    virtual bool exists(const std::string& path) const;
};

}  // namespace lumetry
