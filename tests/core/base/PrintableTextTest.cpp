#include "core/base/PrintableText.h"

#include <gtest/gtest.h>

namespace lumetry {
namespace {

TEST(PrintableText, ControlCharactersShowAsQuestionMarksAndTheRestStays)
{
    struct Case {
        std::string in, out;
    };
    for (const Case& c : {
             Case{"plain name.txt", "plain name.txt"}, Case{"bad\nname", "bad?name"}, Case{"tab\there\r", "tab?here?"},
             Case{std::string("nul\0x", 5), "nul?x"}, Case{"\x1b[31mred", "?[31mred"}, Case{"del\x7f", "del?"},
             Case{"c1 \xC2\x9B csi", "c1 ? csi"},                           // U+009B, two bytes, one mark
             Case{"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6"},  // é and … stay
             Case{"cut \xC2", "cut \uFFFD"},                                // not UTF-8: a replacement
         }) {
        EXPECT_EQ(PrintableText::printable(c.in), c.out) << c.in;
    }
}

// Hostile names reach the terminal with every control character, line or
// paragraph separator and bidirectional control as "?", every malformed
// sequence as one U+FFFD (so the output is UTF-8 and a terminal reading single
// bytes meets no C1 control), and nothing else changed: letters of any script.
TEST(PrintableText, SeparatorsAndBidiControlsShowAsQuestionMarksAndTheRestAsUtf8)
{
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain name", "plain name"},
        {"a\nb\tc\x1b[2J\x7f", "a?b?c?[2J?"},
        {"csi \xC2\x9B"
         "31m",
         "csi ?31m"},  // U+009B, encoded
        {"lone \x9B"
         "31m \x80 \x9F",
         "lone \uFFFD31m \uFFFD \uFFFD"},                      // C1 bytes outside UTF-8
        {"caf\xE9 \xE9\x9B \xFF", "caf\uFFFD \uFFFD \uFFFD"},  // Latin-1 bytes; a cut sequence is one mark
        {"bad\xFF\xFE", "bad\uFFFD\uFFFD"},
        {"\xED\xA0\x80 \xC0\xAF", "\uFFFD\uFFFD\uFFFD \uFFFD\uFFFD"},  // a surrogate, an overlong "/"
        {"line\u2028sep para\u2029graph", "line?sep para?graph"},
        {"txt.exe\u202Egpj", "txt.exe?gpj"},  // RIGHT-TO-LEFT OVERRIDE
        {"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C", "???????????"},
        {"\u2027 \u202F \u2065 \u206A \u200D \u201B", "\u2027 \u202F \u2065 \u206A \u200D \u201B"},  // neighbours
        {"caf\u00E9 \u65E5\u672C \u05E9\u05DC\u05D5\u05DD", "caf\u00E9 \u65E5\u672C \u05E9\u05DC\u05D5\u05DD"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PrintableText::printable(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace lumetry
