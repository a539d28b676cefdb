/*
 * Checks the JSON text form of a list of causes in both directions. Encoding and decoding return
 * an optional, so a failure is kept apart from an empty list, which is written as [].
 */
#include "core/history/Cause.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace lumetry {
namespace {

TEST(CauseTest, EncodesCompactlyInKeyOrderAndReadsBack)
{
    const std::vector<Cause> causes{{"app:/Applications/Safari.app", "Safari", 125.5}, {"proc:node", "node \"x\"", 5}};
    const auto json = encodeCauses(causes);
    ASSERT_TRUE(json);
    // No spaces, quotes escaped, and a whole number of seconds keeps its decimal point: 5 becomes
    // 5.0.
    EXPECT_EQ(*json, R"([{"appID":"app:/Applications/Safari.app","name":"Safari","seconds":125.5},)"
                     R"({"appID":"proc:node","name":"node \"x\"","seconds":5.0}])");
    EXPECT_EQ(decodeCauses(*json), causes);
    EXPECT_EQ(encodeCauses({}), "[]");
}

TEST(CauseTest, UnwritableCausesGiveNothing)
{
    // JSON has no form for NaN or infinity, and the byte ff never occurs in valid UTF-8.
    EXPECT_EQ(encodeCauses({{"a", "A", std::numeric_limits<double>::quiet_NaN()}}), std::nullopt);
    EXPECT_EQ(encodeCauses({{"a", "A", std::numeric_limits<double>::infinity()}}), std::nullopt);
    EXPECT_EQ(encodeCauses({{"a", "bad \xff text", 1}}), std::nullopt);
}

TEST(CauseTest, DecodingIsStrict)
{
    // Strictness covers what is needed, not what is added: an unknown key is skipped, and the
    // integer 3 is read as a double.
    EXPECT_EQ(decodeCauses(R"([{"appID":"a","name":"A","seconds":3,"extra":true}])"),
              (std::vector<Cause>{{"a", "A", 3}}));
    // In turn: a missing key, a value of the wrong type, an element that isn't an object, an
    // object in place of the list, text cut short, and no text.
    const char* bad[] = {
        R"([{"name":"A","seconds":3}])",
        R"([{"appID":"a","seconds":3}])",
        R"([{"appID":"a","name":"A"}])",
        R"([{"appID":1,"name":"A","seconds":3}])",
        R"([{"appID":"a","name":null,"seconds":3}])",
        R"([{"appID":"a","name":"A","seconds":"3"}])",
        R"([{"appID":"a","name":"A","seconds":true}])",
        R"([3])",
        R"({"appID":"a","name":"A","seconds":3})",
        R"([{"appID":"a")",
        "",
    };
    for (const char* text : bad) EXPECT_EQ(decodeCauses(text), std::nullopt) << text;
}

}  // namespace
}  // namespace lumetry
