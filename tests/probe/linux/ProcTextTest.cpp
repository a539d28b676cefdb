/*
 * Checks how ProcText reads numbers from text, alone or after a field's name.
 */
#include "probe/linux/ProcText.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace lumetry {
namespace {

TEST(ProcText, Numbers)
{
    struct Case {
        std::string_view text;
        std::optional<std::uint64_t> number;
        std::optional<std::int64_t> signedNumber;
    };
    // Leading spaces and tabs are skipped and reading stops after the digits, so " \t7 kB" is 7.
    // Too large a value is held at the type's limit; a minus gives none when unsigned. A newline
    // isn't skipped, so "\n5" is none.
    const std::vector<Case> cases = {
        {"42", 42, 42},
        {" \t7 kB", 7, 7},
        {"0012", 12, 12},
        {"-40000", std::nullopt, -40'000},
        {"18446744073709551615", UINT64_MAX, INT64_MAX},
        {"99999999999999999999", UINT64_MAX, INT64_MAX},
        {"-99999999999999999999", std::nullopt, INT64_MIN},
        {"", std::nullopt, std::nullopt},
        {"  ", std::nullopt, std::nullopt},
        {"kB", std::nullopt, std::nullopt},
        {"+5", std::nullopt, std::nullopt},
        {"- 5", std::nullopt, std::nullopt},
        {"\n5", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProcText::number(c.text), c.number) << c.text;
        EXPECT_EQ(ProcText::signedNumber(c.text), c.signedNumber) << c.text;
    }
    EXPECT_EQ(ProcText::field("MemTotal:  16 kB\nMemFree:\t 3 kB\n", "MemFree"), 3u);
    EXPECT_EQ(ProcText::field("pswpin 5\npswpout 9", "pswpout"), 9u);
    // The name must match whole: "pswpin" isn't found in "pswpinx 5", though the line starts with
    // it.
    EXPECT_EQ(ProcText::field("pswpinx 5", "pswpin"), std::nullopt);
}

}  // namespace
}  // namespace lumetry
