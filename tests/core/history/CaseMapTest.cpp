/*
 * Checks a flat map keyed by enum cases against std::map, whose behaviour it has to match for
 * ordinary keys. The first test makes the same edits on both and compares them after each step.
 * The others cover what a store with fixed slots could get wrong: old values left in erased slots,
 * and keys that are no case of the enum.
 */
#include "core/history/CaseMap.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "core/health/Health.h"
#include "core/health/Resource.h"
#include "core/history/HistoryMetric.h"
#include "core/history/Stat.h"

namespace lumetry {
namespace {

using Pairs = std::vector<std::pair<Resource, Health>>;

// Collects entries in the order of iteration, so comparing two results checks the order as well as
// the contents.
template <typename Map>
Pairs pairsOf(const Map& map)
{
    Pairs out;
    for (const auto& [key, value] : map) out.emplace_back(key, value);
    return out;
}

// The same edits on a CaseMap and a std::map leave the same contents, size and lookups.
TEST(CaseMapTest, EditsMatchStdMap)
{
    CaseMap<Resource, Health> flat;
    std::map<Resource, Health> tree;
    // Captures both maps by reference, so each call sees their state at that moment; step names
    // the edit in a failure.
    const auto same = [&](const char* step) {
        EXPECT_EQ(pairsOf(flat), pairsOf(tree)) << step;
        EXPECT_EQ(flat.size(), tree.size()) << step;
        EXPECT_EQ(flat.empty(), tree.empty()) << step;
        for (Resource r : allCases<Resource>) {
            EXPECT_EQ(flat.contains(r), tree.contains(r)) << step;
            EXPECT_EQ(flat.find(r) == flat.end(), tree.find(r) == tree.end()) << step;
            // at() throws for an absent key, so values are compared only where the tree has one.
            if (tree.contains(r)) {
                EXPECT_EQ(flat.at(r), tree.at(r)) << step;
            }
        }
        // Also covers building a CaseMap from a std::map.
        EXPECT_EQ(flat, (CaseMap<Resource, Health>(tree))) << step;
    };
    same("empty");
    // heat goes in before memory but comes after it in key order, so iteration must not follow
    // insertion.
    flat.emplace(Resource::heat, Health::problem);
    tree.emplace(Resource::heat, Health::problem);
    flat.emplace(Resource::memory, Health::strain);
    tree.emplace(Resource::memory, Health::strain);
    same("emplace out of order");
    // The key exists, so emplace() reports false and heat stays at problem.
    EXPECT_FALSE(flat.emplace(Resource::heat, Health::ok).second);
    tree.emplace(Resource::heat, Health::ok);
    same("emplace keeps the first");
    // Reading through operator[] inserts, so it has to be done on both maps to keep them alike.
    EXPECT_EQ(flat[Resource::cpu], tree[Resource::cpu]);
    same("operator[] adds a value-initialised entry");
    flat.insert_or_assign(Resource::heat, Health::ok);
    tree.insert_or_assign(Resource::heat, Health::ok);
    flat.at(Resource::memory) = Health::problem;
    tree.at(Resource::memory) = Health::problem;
    same("assign");
    // erase() returns the number of entries removed: 1, then 0 once the key is gone.
    EXPECT_EQ(flat.erase(Resource::memory), 1u);
    EXPECT_EQ(flat.erase(Resource::memory), 0u);
    tree.erase(Resource::memory);
    same("erase");
    flat.clear();
    tree.clear();
    same("clear");
}

TEST(CaseMapTest, EqualityLooksOnlyAtPresentEntries)
{
    CaseMap<HistoryMetric, Stat> a{{HistoryMetric::cpuBusy, Stat{1, 2, 3}}};
    CaseMap<HistoryMetric, Stat> b = a;
    b[HistoryMetric::thermal] = Stat{9, 9, 9};
    EXPECT_NE(a, b);
    b.erase(HistoryMetric::thermal);
    EXPECT_EQ(a, b) << "an erased slot's old value does not count";
    // With the same keys present, a differing value is enough to make the maps unequal.
    b.at(HistoryMetric::cpuBusy).high = 4;
    EXPECT_NE(a, b);
    EXPECT_EQ((CaseMap<HistoryMetric, Stat>{{HistoryMetric::cpuBusy, Stat{1, 2, 3}},
                                            {HistoryMetric::cpuBusy, Stat{7, 7, 7}}}),
              a)
        << "the first of repeated keys wins";
}

TEST(CaseMapTest, MissingOrForeignKeysThrowOrAreAbsent)
{
    CaseMap<Resource, Health> map{{Resource::cpu, Health::ok}};
    EXPECT_THROW((void)map.at(Resource::heat), std::out_of_range);
    const auto foreign = static_cast<Resource>(7);
    // Lookups and erase() treat a key outside the enum's cases as absent; below, the calls that
    // would have to insert it throw instead.
    EXPECT_FALSE(map.contains(foreign));
    EXPECT_EQ(map.find(foreign), map.end());
    EXPECT_EQ(map.erase(foreign), 0u);
    EXPECT_THROW(map[foreign], std::out_of_range);
    EXPECT_THROW(map.emplace(foreign, Health::ok), std::out_of_range);
    // The failed inserts left the map as it was.
    EXPECT_EQ(map.size(), 1u);
}

}  // namespace
}  // namespace lumetry
