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
             Case{"cut \xC2", "cut \xC2"},                                  // not UTF-8: left to the display's repair
         }) {
        EXPECT_EQ(PrintableText::printable(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace lumetry
