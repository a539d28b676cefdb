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
        EXPECT_EQ(f->starttime, 12345u) << name;
    }
}

TEST(ProcStatTest, ActivityCountersAreReadAndAbsentPastTheStartTime)
{
    // minflt 3, majflt 5, threads 9, vsize 4096, rss 12.
    const auto full = ProcStat::parse("42 (sleep) R 1 42 42 0 -1 0 3 4 5 6 7 8 0 0 20 0 9 0 12345 4096 12 99\n");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->state, 'R');
    EXPECT_EQ(full->minflt, 3u);
    EXPECT_EQ(full->majflt, 5u);
    EXPECT_EQ(full->threads, 9u);
    EXPECT_EQ(full->vsize, 4096u);
    EXPECT_EQ(full->rss, 12u);

    const auto cut = ProcStat::parse("42 (sleep) S 1 42 42 0 -1 0 3 4 5 6 7 8 0 0 20 0 9 0 12345\n");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->starttime, 12345u);
    EXPECT_EQ(cut->vsize, 0u);
    EXPECT_EQ(cut->rss, 0u);
}

TEST(ProcStatTest, ALineCutBeforeTheStartTimeOrWithoutItsNameIsNone)
{
    for (const std::string& text : {line("sleep", "\n"), std::string("42 sleep S 1 2 3"), std::string("42 (sleep"),
                                    std::string(")42 (sleep S"), std::string()}) {
        EXPECT_FALSE(ProcStat::parse(text)) << text;
    }
}

}  // namespace
}  // namespace lumetry
