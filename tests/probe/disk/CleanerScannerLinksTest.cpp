// Caches whose files have other names: what the plan offers for a set of
// items is what deleting them gives back, as du sees the whole tree before
// and after.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "probe/disk/CleanerScanner.h"
#include "probe/disk/Trasher.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;

void hardLink(const TempTree& t, const std::string& from, const std::string& to)
{
    t.dir(std::filesystem::path(to).parent_path().string());
    ASSERT_EQ(::link(t.path(from).c_str(), t.path(to).c_str()), 0) << to;
}

// uv's cache on Linux: every file of it is also a file of a virtualenv.
void uvCache(const TempTree& t)
{
    for (int i = 0; i < 20; ++i) {
        const std::string name = "wheel-" + std::to_string(i) + ".py";
        t.file("home/.cache/uv/archive-v0/pkg/" + name, 60'000);
        hardLink(t, "home/.cache/uv/archive-v0/pkg/" + name, "home/project/.venv/lib/pkg/" + name);
    }
}

// Two caches that share one file, each with a file of its own.
void twoCachesSharingAFile(const TempTree& t)
{
    t.file("home/.cache/tool-a/own", 40'000);
    t.file("home/.cache/tool-b/own", 30'000);
    t.file("home/.cache/tool-a/blobs/shared", 500'000);
    hardLink(t, "home/.cache/tool-a/blobs/shared", "home/.cache/tool-b/objects/shared");
}

// A file whose names all lie in one cache.
void namesInOneCache(const TempTree& t)
{
    t.file("home/.cache/tool-c/a/blob", 300'000);
    hardLink(t, "home/.cache/tool-c/a/blob", "home/.cache/tool-c/b/blob");
    hardLink(t, "home/.cache/tool-c/a/blob", "home/.cache/tool-c/blob");
}

// A file right in the caches folder, an item of its own, whose other name
// lies in a cache.
void aLooseFileAndACache(const TempTree& t)
{
    t.file("home/.cache/tool-d/pack.bin", 200'000);
    t.file("home/.cache/tool-d/own", 20'000);
    hardLink(t, "home/.cache/tool-d/pack.bin", "home/.cache/pack.bin");
}

TEST(CleanerScannerLinks, WhatThePlanOffersIsWhatTheDiskGainsWhenItGoes)
{
    struct Case {
        const char* name;
        std::function<void(const TempTree&)> build;
        std::set<std::string> ticked;  // item names
        std::uint64_t atLeast;         // what it must free beyond its folders
        std::uint64_t below;           // and what it frees less than
        std::size_t linked;            // files the plan keeps for their other names
    };
    const std::vector<Case> cases{
        {"a uv cache linked into a virtualenv", uvCache, {"uv"}, 0, 60'000, 0},
        {"two caches sharing a file, both ticked", twoCachesSharingAFile, {"tool-a", "tool-b"}, 570'000, 1'000'000, 2},
        {"two caches sharing a file, one ticked", twoCachesSharingAFile, {"tool-a"}, 40'000, 500'000, 2},
        {"two caches sharing a file, the other ticked", twoCachesSharingAFile, {"tool-b"}, 30'000, 500'000, 2},
        {"a file whose names all lie in one cache", namesInOneCache, {"tool-c"}, 300'000, 600'000, 0},
        {"a loose file and the cache of its other name",
         aLooseFileAndACache,
         {"pack.bin", "tool-d"},
         220'000,
         400'000,
         2},
        {"a loose file without the cache of its other name", aLooseFileAndACache, {"pack.bin"}, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        c.build(t);
        const std::string home = t.path("home");
        const CleanPlan plan = CleanerScanner{home, PathProfile::linuxHome}.plan({}, Date{1'700'000'000});
        CleanTicks ticked;
        std::size_t linked = 0;
        for (const auto& group : plan.groups) {
            for (const auto& item : group.items) {
                if (c.ticked.contains(item.name)) ticked.insert(item.id());
                linked += item.linked.size();
            }
        }
        ASSERT_EQ(ticked.size(), c.ticked.size());
        EXPECT_EQ(linked, c.linked);
        const std::uint64_t offered = plan.totals(ticked).bytes();
        EXPECT_GE(offered, c.atLeast);
        EXPECT_LT(offered, c.below);

        const std::uint64_t before = testing::duBytes(t.root());
        const Trasher trasher(home, {});
        for (const CleanBatch& batch : plan.batches(ticked)) {
            std::vector<TrashItem> going;
            for (const CleanItem& item : batch.items)
                going.push_back({.path = item.path, .bytes = item.bytes, .seen = item.seen});
            for (const TrashResult& result : trasher.perform(going, batch.action))
                EXPECT_EQ(result.outcome, TrashResult::Outcome::deleted()) << result.path;
        }
        const std::uint64_t after = testing::duBytes(t.root());
        EXPECT_EQ(offered, before - after) << "du saw " << before << " bytes before and " << after << " after";
    }
}

}  // namespace
}  // namespace lumetry
