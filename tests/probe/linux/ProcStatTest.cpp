/*
 * Builds stat lines of a process around a given name and checks what ProcStat::parse takes from
 * them: the fields when the line is whole, nothing when it is cut short.
 */
#include "probe/linux/ProcStat.h"

#include <gtest/gtest.h>

#include <string>

namespace lumetry {
namespace {

// Fields 3 to 22 after the name: state, then 19 numbers; utime 7, stime 8,
// flags 4194560 (with PF_KTHREAD) and start time 12345.
std::string line(const std::string& comm, const std::string& tail = " 12345 0 0\n")
{
    return "42 (" + comm + ") S 1 42 42 0 -1 4194560 0 0 0 0 7 8 0 0 20 0 1 0" + tail;
}

TEST(ProcStatTest, TheNameRunsToTheLastParenthesisAndTheFieldsCountFromThere)
{
    // For "x) (y" the line starts "42 (x) (y) S": ending the name at the first parenthesis would
    // give "x" and shift every later field.
    const std::string names[] = {"sleep", "a b", "x) (y", "()", ""};
    for (const std::string& name : names) {
        const std::string text = line(name);
        const auto f = ProcStat::parse(text);
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(f->comm, name);
        EXPECT_EQ(f->state, 'S');
        EXPECT_EQ(f->flags, 4194560u);
        EXPECT_EQ(f->utime, 7u);
        EXPECT_EQ(f->stime, 8u);
        EXPECT_EQ(f->threads, 1u);
        EXPECT_EQ(f->starttime, 12345u) << name;
    }
}

TEST(ProcStatTest, ALineCutBeforeTheStartTimeOrWithoutItsNameIsNone)
{
    // The "\n" tail ends the line at field 21, one short of the start time. In ")42 (sleep S" the
    // only closing parenthesis comes before the opening one.
    for (const std::string& text : {line("sleep", "\n"), std::string("42 sleep S 1 2 3"), std::string("42 (sleep"),
                                    std::string(")42 (sleep S"), std::string()}) {
        EXPECT_FALSE(ProcStat::parse(text)) << text;
    }
}

}  // namespace
}  // namespace lumetry
