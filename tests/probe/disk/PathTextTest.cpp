#include "probe/disk/PathText.h"

#include <gtest/gtest.h>

namespace lumetry {
namespace {

TEST(PathText, ParentAndBaseSplitAtTheLastSlash)
{
    struct Case {
        const char* path;
        const char* parent;
        const char* base;
    };
    const Case cases[] = {
        {"/home/me/file", "/home/me", "file"},
        {"/file", "/", "file"},
        {"/", "/", ""},
        // A trailing slash leaves no name: trash paths like ".../files/" are refused on that.
        {"/home/me/files/", "/home/me/files", ""},
        {"name", "/", "name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathText::parentOf(c.path), c.parent) << c.path;
        EXPECT_EQ(PathText::baseOf(c.path), c.base) << c.path;
    }
}

}  // namespace
}  // namespace lumetry
