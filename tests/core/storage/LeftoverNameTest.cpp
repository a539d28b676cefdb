/*
 * Checks the temporary name an item carries while it is being deleted, and the way back to its
 * original name. The name is a fixed prefix, sixteen lower-case hex digits, a dash and the item's
 * own name. Reading it back is strict, so a user's similar file is not mistaken for a leftover.
 */
#include "core/storage/LeftoverName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumetry {
namespace {

TEST(LeftoverName, CarriesTheItemsOwnNameWithinTheLengthOfAName)
{
    EXPECT_EQ(LeftoverName::make("bazel", 0x2707621a00c0ffee), ".lumetry-deleting-2707621a00c0ffee-bazel");
    EXPECT_EQ(LeftoverName::originalOf(".lumetry-deleting-2707621a00c0ffee-bazel"), "bazel");
    // The item's own name is all that follows the tag, dashes and all.
    EXPECT_EQ(LeftoverName::originalOf(LeftoverName::make("go-build", 1)), "go-build");
    EXPECT_EQ(LeftoverName::originalOf(LeftoverName::make("-", 1)), "-");
    // A long name is cut to fit, never inside a character.
    std::string interleaved = "a";
    // One byte plus 127 two-byte characters makes 255, so every clean cut has an odd length. The
    // 35 bytes in front leave room for 220, which must shrink to 219.
    for (int i = 0; i < 127; ++i) interleaved += "\xc3\xa9";
    const std::string made = LeftoverName::make(interleaved, 1);
    EXPECT_LE(made.size(), 255u);
    const auto original = LeftoverName::originalOf(made);
    ASSERT_TRUE(original);
    EXPECT_EQ(interleaved.rfind(*original, 0), 0u);
    EXPECT_EQ((original->size() - 1) % 2, 0u) << "cut inside a character";
    EXPECT_GE(original->size(), 200u);
}

TEST(LeftoverName, OnlyItsOwnNamesAreLeftovers)
{
    // Each name breaks one rule, such as a missing name, capital hex digits, a short tag, or ".."
    // as the original.
    for (const char* name : {"bazel", ".lumetry-deleting-", ".lumetry-deleting-2707621a00c0ffee-",
                             ".lumetry-deleting-2707621A00C0FFEE-bazel", ".lumetry-deleting-2707621a00c0ffeebazel",
                             ".lumetry-deleting-2707621a-bazel", ".lumetry-deleting-2707621a00c0ffee-..",
                             "x.lumetry-deleting-2707621a00c0ffee-bazel"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LeftoverName::originalOf(name), std::nullopt);
        EXPECT_EQ(LeftoverName::asItWas(std::string("/home/me/.cache/") + name),
                  std::string("/home/me/.cache/") + name);
    }
    EXPECT_EQ(LeftoverName::asItWas("/home/me/.cache/.lumetry-deleting-2707621a00c0ffee-go-build"),
              "/home/me/.cache/go-build");
    EXPECT_EQ(LeftoverName::shown("bazel"), "bazel (left from an unfinished clean)");
}

}  // namespace
}  // namespace lumetry
