/*
 * Checks that a file name or full path turns into a short kind for display, using its last
 * extension.
 */
#include <gtest/gtest.h>

#include "core/storage/FileKind.h"

namespace lumetry {
namespace {

TEST(FileKind, Describes)
{
    // Known extensions match in any letter case. An unknown one is shown in capitals if it has at
    // most five letters or digits and is not all digits; a leading dot alone starts no extension.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Movie.MOV", "Video"},
        {"backup.tar.gz", "Archive"},
        {"pack-1a2b.pack", "Git data"},
        {"notes.txt", "TXT file"},
        {"photo.jpeg2", "JPEG2 file"},
        {"model.safetensors", "File"},
        {"data.123", "File"},
        {"a.b-c", "File"},
        {"README", "File"},
        {"Library.app", "App"},
        {"firmware.ipsw", "iPhone or iPad update"},
        {"/Users/me/Downloads/disk.ISO", "Disk image"},
        {".bashrc", "File"},
        {"trailing.", "File"},
        {"x.émoi", "ÉMOI file"},  // letters of any script, counted as characters
        {"x.абвгде", "File"},     // six characters
        {"x.a²", "A² file"},
        {"dir.d/README", "File"},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(FileKind::describe(name), kind) << name;
}

}  // namespace
}  // namespace lumetry
