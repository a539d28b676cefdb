#pragma once

#include <string>
#include <vector>

namespace lumetry {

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
    // Replaces `out` with the target of the link; false when there is none.
    virtual bool readLink(const std::string& path, std::string& out) const;
    // Replaces `names` with the folder's entries (without "." and ".."), in
    // the order the system gives them; false when it cannot be listed.
    virtual bool list(const std::string& folder, std::vector<std::string>& names) const;
    // Whether anything exists at the path, links not followed.
    virtual bool exists(const std::string& path) const;
};

}  // namespace lumetry
