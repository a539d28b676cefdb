#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace lumetry::test {

// The whole text of a file; empty when it can't be read.
inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder removed again when the test ends, with helpers that lay
// out small fixture trees.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumetry-probe-XXXXXX").string();
        // Without its own folder a test would work in the current one.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("couldn't make a scratch folder at " + pattern);
        root_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root_; }
    std::string str() const { return root_.string(); }
    std::string operator/(const std::string& rel) const { return (root_ / rel).string(); }

    // Writes `text` to root/rel, making the folders on the way.
    void write(const std::string& rel, const std::string& text) const
    {
        auto p = root_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    void mkdir(const std::string& rel) const { std::filesystem::create_directories(root_ / rel); }
    void symlink(const std::string& target, const std::string& rel) const
    {
        auto p = root_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::filesystem::create_symlink(target, p);
    }
    void remove(const std::string& rel) const { std::filesystem::remove_all(root_ / rel); }

private:
    std::filesystem::path root_;
};

}  // namespace lumetry::test
