#include "probe/linux/ReadingFiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string_view>

#include "tests/probe/TempDir.h"

namespace lumetry {
namespace {

// Counts what reaches the files.
struct CountedFiles : FileSource {
    mutable std::map<std::string, int> reads, lists;
    bool readKept(const std::string& path, KeptFile& file, std::string& out) const override
    {
        ++reads[path];
        return FileSource::readKept(path, file, out);
    }
    bool listKept(const std::string& folder, KeptFolder& kept, std::vector<std::string>& names) const override
    {
        ++lists[folder];
        return FileSource::listKept(folder, kept, names);
    }
};

// Within a reading a file or folder asked for twice is read once; each
// reading, and each call outside one, reads what the file holds now.
TEST(ReadingFiles, AReadingReadsEachFileOnceAndEachReadingAfresh)
{
    test::TempDir dir;
    dir.write("proc/stat", "cpu 1\n");
    dir.write("sys/block/vda/stat", "1 2\n");
    const std::string stat = dir / "proc/stat", block = dir / "sys/block";
    CountedFiles counted;
    ReadingFiles files(counted);
    std::string text;
    std::vector<std::string> names;
    for (int reading = 1; reading <= 3; ++reading) {
        dir.write("proc/stat", "cpu " + std::to_string(reading) + "\n");
        files.beginReading();
        for (int ask = 0; ask < 2; ++ask) {
            ASSERT_TRUE(files.read(stat, text));
            EXPECT_EQ(text, "cpu " + std::to_string(reading) + "\n");
            ASSERT_TRUE(files.list(block, names));
            EXPECT_EQ(names, std::vector<std::string>{"vda"});
            EXPECT_FALSE(files.read(dir / "proc/none", text));
            EXPECT_EQ(text, "");
        }
        files.endReading();
        EXPECT_EQ(counted.reads[stat], reading);
        EXPECT_EQ(counted.lists[block], reading);
        EXPECT_EQ(counted.reads[dir / "proc/none"], reading);
    }
    dir.write("proc/stat", "cpu 9\n");
    for (int call = 1; call <= 2; ++call) {
        ASSERT_TRUE(files.read(stat, text));
        EXPECT_EQ(text, "cpu 9\n");
        files.list(block, names);
    }
    EXPECT_EQ(counted.reads[stat], 5);
    EXPECT_EQ(counted.lists[block], 5);
}

// A file or folder stays open while readings ask for it and is let go after
// a reading that did not; held, it still reads what it holds now.
TEST(ReadingFiles, WhatReadingsAskForIsHeldOpen)
{
    test::TempDir dir;
    dir.write("a", "1\n");
    dir.write("b", "2\n");
    dir.mkdir("f/one");
    FileSource plain;
    ReadingFiles files(plain);
    std::string text;
    std::vector<std::string> names;
    const auto reading = [&](std::initializer_list<const char*> asked) {
        files.beginReading();
        for (const char* name : asked) {
            if (std::string_view(name) == "f")
                files.list(dir / name, names);
            else
                files.read(dir / name, text);
        }
        files.endReading();
    };
    reading({"a", "b", "f"});
    EXPECT_EQ(files.held(), 3u);
    reading({"a"});
    EXPECT_EQ(files.held(), 3u);
    reading({"a", "f"});
    EXPECT_EQ(files.held(), 2u);
    dir.write("a", "rewritten in place\n");
    dir.mkdir("f/two");
    reading({"a", "f"});
    EXPECT_EQ(text, "rewritten in place\n");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
    // A held folder removed meanwhile lists nothing.
    dir.remove("f");
    reading({"f"});
    EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace lumetry
