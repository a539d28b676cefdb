/*
 * Drives Stabilizer through timed sequences of judged health and checks what it shows after each
 * one. A changed judgement is held back until it has lasted the hold time, so short spikes don't
 * reach the user. The very first judgement, a long gap, a clock set back and an unavailable
 * reading skip the hold. The state lives in the Stabilizer, so the steps of a sequence depend on
 * the ones before.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/health/Stabilizer.h"

namespace lumetry {
namespace {

// One update and the health expected right after it. The last field may be left out of a step,
// which then counts as available.
struct Step {
    double t;
    Health judged;
    Health shown;
    bool unavailable = false;
};

// Uses one Stabilizer for the whole list and a single resource, so every step builds on the holds
// left by the earlier ones.
void run(double hold, const std::vector<Step>& steps)
{
    Stabilizer s(hold);
    for (const Step& step : steps) {
        std::set<Resource> unavailable;
        if (step.unavailable) unavailable.insert(Resource::cpu);
        const HealthMap& shown = s.update({{Resource::cpu, step.judged}}, unavailable, Date{step.t});
        EXPECT_EQ(shown.at(Resource::cpu), step.shown) << "at t = " << step.t;
    }
}

std::vector<Step> every2s(double from, double to, Health judged, Health shownUntil, double switchAt, Health after)
{
    std::vector<Step> steps;
    // Steps of 2 are exact in a double, so the switch falls on its step: with 30 as the switch, 28
    // still shows the old health and 30 the new.
    for (double t = from; t <= to; t += 2) steps.push_back({t, judged, t < switchAt ? shownUntil : after});
    return steps;
}

TEST(Stabilizer, HoldsAChangeThirtySeconds)
{
    std::vector<Step> steps{{-2, Health::ok, Health::ok}};
    auto rest = every2s(0, 40, Health::problem, Health::ok, 30, Health::problem);
    steps.insert(steps.end(), rest.begin(), rest.end());
    run(30, steps);
}

TEST(Stabilizer, FurtherChangesDoNotRestartTheHold)
{
    // The hold began at 0, when the judgement first left ok. At 30 the newest judgement is shown,
    // not the strain that started it.
    run(30, {{-2, Health::ok, Health::ok},
             {0, Health::strain, Health::ok},
             {10, Health::problem, Health::ok},
             {28, Health::problem, Health::ok},
             {30, Health::problem, Health::problem}});
}

TEST(Stabilizer, AChangeThatWentBackIsDropped)
{
    // Going back to ok at 20 ends the first hold, so the strain at 24 starts its own and shows at
    // 24 + 30 = 54.
    run(30, {{-2, Health::ok, Health::ok},
             {0, Health::problem, Health::ok},
             {20, Health::ok, Health::ok},
             {24, Health::strain, Health::ok},
             {48, Health::strain, Health::ok},
             {52, Health::strain, Health::ok},
             {54, Health::strain, Health::strain}});
}

TEST(Stabilizer, GapsShowAtOnce)
{
    // 31 s without an update is longer than the hold and counts as a gap. Exactly 30 s does not,
    // and the change then starts a normal hold.
    run(30, {{0, Health::ok, Health::ok}, {31, Health::problem, Health::problem}});
    run(30, {{0, Health::ok, Health::ok}, {30, Health::problem, Health::ok}});
}

TEST(Stabilizer, ClockSetBackIsAGap)
{
    // Without the gap the pending change would be held until the clock passed 1000 + 30 again.
    run(30, {{1000, Health::ok, Health::ok},
             {1002, Health::problem, Health::ok},
             {500, Health::problem, Health::problem},
             {502, Health::strain, Health::problem},
             {530, Health::strain, Health::problem},
             {532, Health::strain, Health::strain}});
}

TEST(Stabilizer, UnavailableShowsHealthyAtOnceAndComesBackHeld)
{
    // The problem judged at 4 is held as a new change, until 34, although it was shown before the
    // reading went missing.
    run(30, {{0, Health::problem, Health::problem},
             {2, Health::problem, Health::ok, true},
             {4, Health::problem, Health::ok},
             {32, Health::problem, Health::ok},
             {34, Health::problem, Health::problem}});
}

TEST(Stabilizer, ZeroHoldShowsEveryChange)
{
    run(0, {{0, Health::ok, Health::ok}, {2, Health::problem, Health::problem}, {4, Health::strain, Health::strain}});
}

TEST(Stabilizer, KeepsResourcesNotNamed)
{
    Stabilizer s(30);
    s.update({{Resource::memory, Health::strain}}, {}, Date{0});
    // This update leaves memory out, which must not erase it from the map.
    const HealthMap& shown = s.update({{Resource::cpu, Health::ok}}, {}, Date{2});
    EXPECT_EQ(shown.at(Resource::memory), Health::strain);
    EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
}  // namespace lumetry
