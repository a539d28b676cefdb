/*
 * Checks what is drawn from a finished verdict: the leading contributor of each resource, and the
 * text of an alert about one resource. Both tests read the same sample, which mixes a problem, a
 * healthy resource and a resource with no contributors.
 */
#include <gtest/gtest.h>

#include "core/history/AlertNotice.h"
#include "core/history/Lead.h"

namespace lumetry {
namespace {

// Heat has no contributors and disk space is absent, so the two kinds of "nothing to name" can be
// told apart.
Verdict sampleVerdict()
{
    Verdict v;
    v.resources = {ResourceVerdict{.resource = Resource::memory,
                                   .health = Health::problem,
                                   .headline = "Memory is full",
                                   .contributors = {{"app:/A.app", "Activity Monitor", "2.1 GB", std::nullopt},
                                                    {"proc:b", "B", "1.0 GB", std::nullopt}}},
                   ResourceVerdict{.resource = Resource::cpu,
                                   .health = Health::ok,
                                   .headline = "CPU is fine",
                                   .contributors = {{"proc:c", "C", "3%", "detail"}}},
                   ResourceVerdict{.resource = Resource::heat, .health = Health::problem, .headline = "Hot"}};
    return v;
}

TEST(VerdictLeadsTest, FirstContributorOfEveryResourceWhateverItsHealth)
{
    // Heat is a problem yet gets no lead, since it has no contributor to supply one.
    EXPECT_EQ(leads(sampleVerdict()), (Leads{{Resource::memory, Lead{"app:/A.app", "Activity Monitor", "2.1 GB"}},
                                             {Resource::cpu, Lead{"proc:c", "C", "3%"}}}));
    EXPECT_TRUE(leads(Verdict{}).empty());
}

TEST(VerdictLeadsTest, NoticeTakesHeadlineAndFirstContributor)
{
    const Verdict v = sampleVerdict();
    EXPECT_EQ(notice(v, Resource::memory),
              (AlertNotice{Resource::memory, "Memory is full", "Activity Monitor 2.1 GB"}));
    // A missing contributor still gives a notice, only without the second line; a missing resource
    // gives no notice.
    EXPECT_EQ(notice(v, Resource::heat), (AlertNotice{Resource::heat, "Hot", std::nullopt}));
    EXPECT_EQ(notice(v, Resource::diskSpace), std::nullopt);
}

}  // namespace
}  // namespace lumetry
