#include "core/history/AlertPolicy.h"

#include <gtest/gtest.h>

#include "HistoryTimes.h"

namespace lumetry {
namespace {

using testing::t0;

const DisplayedHealth memoryRedCpuStrained{{Resource::memory, Health::problem}, {Resource::cpu, Health::strain}};
const DisplayedHealth memoryCalm{{Resource::memory, Health::ok}};
const std::vector<Resource> memoryDue{Resource::memory};

// Feeds the policy from `from` to `to` every `step` seconds; returns the times it was due.
std::vector<double> dueTimes(AlertPolicy& policy, double from, double to, double step,
                             const DisplayedHealth& health = memoryRedCpuStrained)
{
    std::vector<double> times;
    for (double t = from; t <= to; t += step) {
        if (!policy.due(health, Date{t}).empty()) times.push_back(t);
    }
    return times;
}

TEST(AlertPolicyTest, DueAfterTwoMinutesOfRedOncePerRun)
{
    AlertPolicy policy(120, 3600);
    EXPECT_EQ(dueTimes(policy, t0, t0 + 600, 2), (std::vector<double>{t0 + 120}));
    AlertPolicy odd(120, 3600);
    EXPECT_EQ(dueTimes(odd, t0, t0 + 300, 7), (std::vector<double>{t0 + 126}));
}

TEST(AlertPolicyTest, OnceAnHourAcrossRuns)
{
    AlertPolicy policy(120, 3600);
    EXPECT_EQ(dueTimes(policy, t0, t0 + 130, 10), (std::vector<double>{t0 + 120}));
    policy.due(memoryCalm, Date{t0 + 140});
    // Red again from t0 + 200: its run reaches 120 s at t0 + 320, but the hour holds it.
    EXPECT_EQ(dueTimes(policy, t0 + 200, t0 + 3'800, 10), (std::vector<double>{t0 + 3'720}));
}

TEST(AlertPolicyTest, PauseOverThirtySecondsRestartsTheRedTimer)
{
    for (const double pause : {30.0, 31.0}) {
        AlertPolicy policy(120, 3600);
        dueTimes(policy, t0, t0 + 100, 10);
        const double resume = t0 + 100 + pause;
        const auto times = dueTimes(policy, resume, resume + 300, 1);
        // Without a restart the run began at t0, so the first tick after the pause is due.
        EXPECT_EQ(times, (std::vector<double>{pause > 30 ? resume + 120 : resume})) << pause;
    }
}

TEST(AlertPolicyTest, EmptyMapEndsEveryRun)
{
    AlertPolicy policy(120, 3600);
    dueTimes(policy, t0, t0 + 100, 10);
    EXPECT_TRUE(policy.due({}, Date{t0 + 110}).empty());
    EXPECT_EQ(dueTimes(policy, t0 + 120, t0 + 400, 10), (std::vector<double>{t0 + 240}));
}

TEST(AlertPolicyTest, ResourcesComeInResourceOrder)
{
    AlertPolicy policy(0, 3600);
    const DisplayedHealth all{
        {Resource::heat, Health::problem}, {Resource::memory, Health::problem}, {Resource::diskSpace, Health::problem}};
    EXPECT_EQ(policy.due(all, Date{t0}),
              (std::vector<Resource>{Resource::memory, Resource::diskSpace, Resource::heat}));
}

TEST(AlertPolicyTest, ClockSetBackIsAGapAndKeepsTheCooldownsRemainder)
{
    AlertPolicy policy(120, 3600);
    EXPECT_EQ(dueTimes(policy, t0, t0 + 200, 10), (std::vector<double>{t0 + 120}));
    // Set back by a day after the tick at t0 + 200: the run restarts, and the
    // 3,520 s left of the hour still apply rather than a day and an hour.
    const double back = t0 - 86'400;
    const auto times = dueTimes(policy, back, back + 4'000, 10);
    EXPECT_EQ(times, (std::vector<double>{back + 3'520}));
}

TEST(AlertPolicyTest, ClockSetBackRestartsAnUnnotifiedRun)
{
    AlertPolicy policy(120, 3600);
    dueTimes(policy, t0, t0 + 100, 10);
    EXPECT_EQ(dueTimes(policy, t0 + 50, t0 + 300, 10), (std::vector<double>{t0 + 170}));
}

}  // namespace
}  // namespace lumetry
