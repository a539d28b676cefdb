#pragma once

#include <string>
#include <vector>

namespace lumetry {

// The readers' only way to the file system: small whole-file reads, link
// targets and folder listings. Tests substitute one that counts or refuses.
class FileSource {
public:
    virtual ~FileSource() = default;

    // Replaces `out` with the file's bytes; false when it cannot be opened or read.
    virtual bool read(const std::string& path, std::string& out) const;
    // Replaces `out` with the target of the link; false when there is none.
    virtual bool readLink(const std::string& path, std::string& out) const;
    // Replaces `names` with the folder's entries (without "." and ".."), in
    // the order the system gives them; false when it cannot be listed.
    virtual bool list(const std::string& folder, std::vector<std::string>& names) const;
    // Whether anything exists at the path, links not followed.
    virtual bool exists(const std::string& path) const;
};

}  // namespace lumetry
