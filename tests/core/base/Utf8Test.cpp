/*
 * Checks that malformed UTF-8 is repaired to a fixed text and that repair and validation agree.
 * One table pairs input bytes with the text expected back, and one loop checks the repair, the
 * verdict on the input and the verdict on the repaired output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/Utf8.h"

namespace lumetry {
namespace {

const std::string mark = "\xEF\xBF\xBD";

std::string marks(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += mark;
    return out;
}

struct Utf8Case {
    const char* what;
    std::string bytes;
    std::string repaired;
};

// The three copies this replaced disagreed on a sequence that breaks off: one
// mark per byte, or one for the whole start. One mark for the longest valid
// start is what the Unicode Standard recommends and what other decoders do.
TEST(Utf8, RepairMarksEachMalformedSequenceOnce)
{
    // A literal is split after an escape such as \x80 where a hex digit follows, or the b would
    // join the escape. Marks are counted by longest valid start: after ED the byte A0 cannot
    // continue, so ED A0 80 gives three, while E2 82 is one unfinished start and gives one.
    const std::vector<Utf8Case> cases = {
        {"ASCII", "plain/path-1", "plain/path-1"},
        {"two, three and four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"empty", "", ""},
        {"a stray continuation byte",
         "a\x80"
         "b",
         "a" + mark + "b"},
        {"a byte that starts nothing",
         "a\xFF"
         "b",
         "a" + mark + "b"},
        {"a three-byte start cut at the end", "\xE2\x82", marks(1)},
        {"a three-byte start cut by ASCII",
         "\xE2\x82"
         "A",
         mark + "A"},
        {"a four-byte start cut after three", "x\xF0\x9F\x98", "x" + mark},
        {"a four-byte start cut after three, then a valid one", "\xF0\x9F\x98\xC3\xA9", mark + "\xC3\xA9"},
        {"a two-byte start at the end", "x\xC3", "x" + mark},
        {"a two-byte start then another start", "\xC3\xC3\xA9", mark + "\xC3\xA9"},
        {"an overlong slash", "\xC0\xAF", marks(2)},
        {"an overlong NUL in three bytes", "\xE0\x80\x80", marks(3)},
        {"an overlong in four bytes", "\xF0\x80\x80\xAF", marks(4)},
        {"a high surrogate", "\xED\xA0\x80", marks(3)},
        {"a low surrogate after text", "a\xED\xBF\xBF", "a" + marks(3)},
        {"the last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"beyond the last code point", "\xF4\x90\x80\x80", marks(4)},
        {"a lead byte beyond F4", "\xF5\x80\x80\x80", marks(4)},
        {"U+FFFD itself stays", mark, mark},
        {"an embedded NUL is text", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(Utf8::repaired(c.bytes), c.repaired) << c.what;
        // Validity needs no column of its own: input is valid exactly when repair leaves it
        // unchanged. A U+FFFD already in the input is therefore valid.
        EXPECT_EQ(Utf8::isValid(c.bytes), c.repaired == c.bytes) << c.what;
        EXPECT_TRUE(Utf8::isValid(Utf8::repaired(c.bytes))) << c.what;
    }
}

}  // namespace
}  // namespace lumetry
