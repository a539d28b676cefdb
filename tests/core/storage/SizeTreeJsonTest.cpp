/*
 * Pins down the JSON form of a SizeNode tree from both sides: the exact text encode leads to, and
 * what decode takes or refuses. The round trips go through dump and parse, not straight from
 * encode to decode, so a value lost in printing or reading shows up too. For refusals, small
 * helpers build JSON text by hand, and the expected outcome is a SizeTreeDecodeError, whether the
 * fault is a wrong type, a number out of range, half an identity or too deep a nesting.
 */
#include <gtest/gtest.h>

#include "core/storage/SizeTreeJson.h"

namespace lumetry {
namespace {

// The values sit at the edges: bytes is 2^64 - 1, the largest 64-bit number, and the negative
// restCount needs a signed type. The parent sets lastUsed and markers while the child leaves them
// unset, so one round trip covers both forms.
SizeNode tree()
{
    SizeNode child{.name = "big.iso",
                   .path = "/home/me/big.iso",
                   .bytes = 18'446'744'073'709'551'615ull,
                   .category = StorageCategory::yourFiles};
    return SizeNode{.name = "me",
                    .path = "/home/me",
                    .bytes = 18'446'744'073'709'551'615ull,
                    .isDirectory = true,
                    .children = {child},
                    .restBytes = 9'007'199'254'740'993ull,  // 2^53 + 1: lost through a double
                    .restCount = -7,
                    .lastUsed = Date::fromSecondsSinceReferenceDate(725'846'400.25),
                    .category = StorageCategory::other,
                    .markers = std::vector<std::string>{"package.json", "go.mod"}};
}

TEST(SizeTreeJson, RoundTripsExactly)
{
    const std::string text = SizeTreeJson::encode(tree()).dump();
    EXPECT_EQ(SizeTreeJson::decode(nlohmann::json::parse(text)), tree());
    // Equality after the round trip would not show how the number was written; it has to be a bare
    // integer with every digit, not a string or an exponent.
    EXPECT_NE(text.find("\"bytes\":18446744073709551615"), std::string::npos);
    // Rounded to a double this would end in 992 instead of 993.
    EXPECT_NE(text.find("\"restBytes\":9007199254740993"), std::string::npos);
    // A quarter is exact in binary, so the seconds print without a rounding tail.
    EXPECT_NE(text.find("\"lastUsed\":725846400.25"), std::string::npos);
}

TEST(SizeTreeJson, WritesKeysInOrderAndOmitsAbsentOptionals)
{
    const SizeNode leaf{.name = "f", .path = "/f", .bytes = 1};
    // Comparing the whole text fixes the key order. A plain nlohmann::json sorts its keys, which
    // would put "bytes" first, so encode's result has to keep the order of insertion. Unset
    // optionals leave no key at all, not a null.
    EXPECT_EQ(SizeTreeJson::encode(leaf).dump(),
              R"({"name":"f","path":"/f","bytes":1,"isDirectory":false,"children":[],"restBytes":0,)"
              R"("restCount":0,"isLocked":false,"category":"other"})");
}

TEST(SizeTreeJson, NamesThatAreNotUtf8KeepTheirExactBytes)
{
    // 0xE9 starts a three-byte UTF-8 sequence, but the "." after it can't continue one, so the
    // name is not valid UTF-8.
    const SizeNode child{.name = "caf\xe9.iso", .path = "/home/me/caf\xe9.iso", .bytes = 3};
    // Here the name is valid and only the path is not (0xFF and 0xFE never occur in UTF-8), so
    // each of the two strings has to be judged by itself.
    const SizeNode node{.name = "me", .path = "/home/\xff\xfeme", .bytes = 9, .children = {child}};
    const std::string text = SizeTreeJson::encode(node).dump();
    EXPECT_EQ(SizeTreeJson::decode(nlohmann::json::parse(text)), node);
    // The bad byte is shown as U+FFFD, whose UTF-8 form is EF BF BD. That alone could not be
    // turned back into 0xE9, hence the extra key with the bytes.
    EXPECT_NE(text.find("\"name\":\"caf\xef\xbf\xbd.iso\""), std::string::npos) << "readable as text";
    // Two lower-case hex digits a byte: 63 61 66 is "caf", e9 the odd byte, 2e 69 73 6f ".iso".
    EXPECT_NE(text.find(R"("nameBytes":"636166e92e69736f")"), std::string::npos);
    EXPECT_EQ(text.find("nameBytes\":\"6d65"), std::string::npos) << "valid names have no bytes key";
    // An odd number of digits, digits that are not hex, and a number where a string belongs.
    for (const char* bad : {R"("nameBytes":"6")", R"("nameBytes":"zz")", R"("pathBytes":7)"}) {
        // All the required keys are there and valid, so only the bad bytes key can cause the
        // refusal.
        const std::string leaf = std::string(R"({"category":"system","name":"f","path":"/f","bytes":1,)") +
                                 R"("isDirectory":false,"children":[],"restBytes":0,"restCount":0,"isLocked":false,)" +
                                 bad + "}";
        EXPECT_THROW(SizeTreeJson::decode(nlohmann::json::parse(leaf)), SizeTreeDecodeError) << bad;
    }
}

// Gives a complete leaf with extra put in before the closing brace. A non-empty extra must bring
// its own leading comma. The pointer leads into a static string that the next call overwrites, so
// parse the text before calling again.
const char* leafWith(const char* extra)
{
    static std::string text;
    text = std::string(R"({"category":"system","name":"f","path":"/f","bytes":1,"isDirectory":false,)"
                       R"("children":[],"restBytes":0,"restCount":0,"isLocked":false)") +
           extra + "}";
    return text.c_str();
}

TEST(SizeTreeJson, ReadsAnyKeyOrderNullsAndUnknownKeys)
{
    // leafWith writes "category" first, where encode puts it after "isLocked", so decode can't
    // rely on the order. A null optional reads as an absent one.
    const SizeNode node =
        SizeTreeJson::decode(nlohmann::json::parse(leafWith(R"(,"lastUsed":null,"markers":null,"extra":{"a":[1]})")));
    EXPECT_EQ(node.category, StorageCategory::system);
    EXPECT_FALSE(node.lastUsed);
    EXPECT_FALSE(node.markers);
    // A whole number is as good as a fraction here, and a negative one is a date before the
    // reference date.
    EXPECT_EQ(SizeTreeJson::decode(nlohmann::json::parse(leafWith(R"(,"lastUsed":-10)"))).lastUsed,
              Date::fromSecondsSinceReferenceDate(-10));
}

// Which item a node measured is kept exactly, whatever tells it apart from
// a later one; a tree saved before it was kept reads without it.
TEST(SizeTreeJson, KeepsWhichItemEachNodeMeasured)
{
    struct Case {
        const char* what;
        std::optional<ItemIdentity> identity;
        const char* written;  // the keys written after "category"; null: none
    };
    const std::uint64_t most = 18'446'744'073'709'551'615ull;
    // Zero is a value like any other: device 0 and generation 0 are written out, and only an
    // identity or birth that is not set leaves its keys away. The birth's source decides which key
    // is used.
    const Case cases[] = {
        {"not kept", std::nullopt, nullptr},
        {"no birth", ItemIdentity{.device = most, .inode = 1}, R"("device":18446744073709551615,"inode":1})"},
        {"a birth time",
         ItemIdentity{.device = 2049, .inode = most, .birth = {InodeBirth::Source::time, 1'700'000'000'123'456'789ull}},
         R"("device":2049,"inode":18446744073709551615,"birthTime":1700000000123456789})"},
        {"a generation", ItemIdentity{.device = 0, .inode = 2, .birth = {InodeBirth::Source::generation, 0}},
         R"("device":0,"inode":2,"generation":0})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SizeNode node{.name = "f", .path = "/f", .bytes = 1, .identity = c.identity};
        const std::string text = SizeTreeJson::encode(node).dump();
        EXPECT_EQ(SizeTreeJson::decode(nlohmann::json::parse(text)), node);
        if (c.written) {
            // Matching the end of the text, closing brace included, shows both that the identity
            // keys come last and that no further key follows them.
            EXPECT_TRUE(text.ends_with(std::string(R"("category":"other",)") + c.written)) << text;
        } else {
            EXPECT_TRUE(text.ends_with(R"("category":"other"})")) << text;
        }
    }
    EXPECT_EQ(SizeTreeJson::decode(nlohmann::json::parse(leafWith(""))).identity, std::nullopt);
    // Both keys null means no identity, as if they were missing.
    EXPECT_EQ(SizeTreeJson::decode(nlohmann::json::parse(leafWith(R"(,"device":null,"inode":null)"))).identity,
              std::nullopt);
    // Device and inode come as a pair of non-negative integers. A birth time or a generation needs
    // that pair, and the two exclude each other.
    for (const char* bad : {R"(,"device":1)", R"(,"inode":1)", R"(,"device":1,"inode":-1)",
                            R"(,"device":"1","inode":1)", R"(,"device":1,"inode":1,"birthTime":1,"generation":1)",
                            R"(,"birthTime":1)", R"(,"generation":1)", R"(,"device":1,"inode":1,"birthTime":1.5)"}) {
        EXPECT_THROW(SizeTreeJson::decode(nlohmann::json::parse(leafWith(bad))), SizeTreeDecodeError) << bad;
    }
}

TEST(SizeTreeJson, RejectsBadInput)
{
    // After the first two, each text is a complete object with a single fault, so the refusal can
    // be traced to it. The restCount is 2^63, one more than a signed 64-bit number holds, though
    // it still fits an unsigned one.
    const std::vector<std::string> bad = {
        R"({"name":"f"})",
        R"([])",
        R"({"name":"f","path":"/f","bytes":-1,"isDirectory":false,"children":[],"restBytes":0,"restCount":0,"isLocked":false,"category":"other"})",
        R"({"name":"f","path":"/f","bytes":1.5,"isDirectory":false,"children":[],"restBytes":0,"restCount":0,"isLocked":false,"category":"other"})",
        R"({"name":"f","path":"/f","bytes":18446744073709551616,"isDirectory":false,"children":[],"restBytes":0,"restCount":0,"isLocked":false,"category":"other"})",
        R"({"name":"f","path":"/f","bytes":1,"isDirectory":0,"children":[],"restBytes":0,"restCount":0,"isLocked":false,"category":"other"})",
        R"({"name":"f","path":"/f","bytes":1,"isDirectory":false,"children":{},"restBytes":0,"restCount":0,"isLocked":false,"category":"other"})",
        R"({"name":"f","path":"/f","bytes":1,"isDirectory":false,"children":[],"restBytes":0,"restCount":9223372036854775808,"isLocked":false,"category":"other"})",
        R"({"name":"f","path":"/f","bytes":1,"isDirectory":false,"children":[],"restBytes":0,"restCount":0,"isLocked":false,"category":"Other"})",
        R"({"name":"f","path":"/f","bytes":1,"isDirectory":false,"children":[],"restBytes":0,"restCount":0,"isLocked":false,"category":"other","lastUsed":"x"})",
        R"({"name":"f","path":"/f","bytes":1,"isDirectory":false,"children":[],"restBytes":0,"restCount":0,"isLocked":false,"category":"other","markers":[1]})",
        R"({"name":"f","path":"/f","bytes":1,"isDirectory":false,"children":[{"name":"g"}],"restBytes":0,"restCount":0,"isLocked":false,"category":"other"})",
    };
    for (const std::string& text : bad) {
        nlohmann::json value;
        try {
            value = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception&) {
            continue;  // too large for any JSON integer: refused by the parser already
        }
        // An exception of the JSON library escaping from decode would fail here: callers are to
        // see one error type.
        EXPECT_THROW(SizeTreeJson::decode(value), SizeTreeDecodeError) << text;
    }
}

// Builds a chain of folders, each the only child of the one before and the innermost without
// children. "children" is the last key in open, so "]}" closes a level: nested(2) is open, open,
// "]}", "]}". The root counts as a level.
std::string nested(int levels)
{
    const std::string open =
        R"({"name":"d","path":"/d","bytes":1,"isDirectory":true,"restBytes":0,"restCount":0,"isLocked":false,"category":"other","children":[)";
    std::string text;
    text.reserve(static_cast<std::size_t>(levels) * (open.size() + 2));
    for (int i = 0; i < levels; ++i) text += open;
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
}

TEST(SizeTreeJson, RefusesTenThousandLevelsWithoutCrashing)
{
    // Parsed outside the expectation, so the refusal has to come from decode itself.
    const nlohmann::json deep = nlohmann::json::parse(nested(10'000));
    EXPECT_THROW(SizeTreeJson::decode(deep), SizeTreeDecodeError);
    // The limit is inclusive: a chain of exactly maxDepth nodes is read, one more is refused.
    EXPECT_NO_THROW(SizeTreeJson::decode(nlohmann::json::parse(nested(SizeTreeJson::maxDepth))));
    EXPECT_THROW(SizeTreeJson::decode(nlohmann::json::parse(nested(SizeTreeJson::maxDepth + 1))), SizeTreeDecodeError);
}

}  // namespace
}  // namespace lumetry
