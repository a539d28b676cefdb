#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "probe/FileSource.h"

namespace lumetry {

// The machine-wide files of /proc and /sys as a reading takes them: each file
// and folder stays open between readings and is read again from its start
// (the kernel writes it afresh), and between beginReading() and endReading()
// a file or folder asked for twice is read once. Outside a reading every call
// reads anew. Only for files rewritten in place and folders that last, as
// those of /proc and /sys are.
class ReadingFiles : public FileSource {
public:
    // `files` must outlive this.
    explicit ReadingFiles(const FileSource& files) : files_(files) {}

    // Files the last reading did not ask for are let go.
    void beginReading();
    void endReading() { inReading_ = false; }

    bool read(const std::string& path, std::string& out) const override;
    bool list(const std::string& folder, std::vector<std::string>& names) const override;
    bool readKept(const std::string& path, KeptFile& file, std::string& out) const override
    {
        return files_.readKept(path, file, out);
    }
    bool listKept(const std::string& folder, KeptFolder& kept, std::vector<std::string>& names) const override
    {
        return files_.listKept(folder, kept, names);
    }
    bool readLink(const std::string& path, std::string& out) const override { return files_.readLink(path, out); }
    bool exists(const std::string& path) const override { return files_.exists(path); }

    // Files and folders held open.
    std::size_t held() const { return held_.size() + listings_.size(); }

private:
    struct Held {
        KeptFile file;
        std::string text;
        bool read = false;
        std::uint64_t reading = 0;  // the last one that asked for it
    };
    struct Listing {
        KeptFolder folder;
        std::vector<std::string> names;
        bool listed = false;
        std::uint64_t reading = 0;
    };

    const FileSource& files_;
    mutable std::unordered_map<std::string, Held> held_;
    mutable std::unordered_map<std::string, Listing> listings_;
    std::uint64_t reading_ = 1;
    bool inReading_ = false;
};

}  // namespace lumetry
