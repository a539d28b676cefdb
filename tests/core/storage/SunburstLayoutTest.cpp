/*
 * Checks how a folder tree becomes the rings of a sunburst: which items get an arc, in what order,
 * and from which to which degree. Each test builds a small tree with the two helpers and lays it
 * out from a focus folder, with a ring limit and a smallest sweep of one degree. Byte counts are
 * picked so that the expected angles can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "core/storage/SunburstLayout.h"

namespace lumetry {
namespace {

// The name is what follows the last slash; without a slash rfind gives npos, and npos + 1 is 0, so
// the whole path is the name.
SizeNode item(const std::string& path, std::uint64_t bytes, bool isDirectory = true, SizeNodeList children = {})
{
    return {.name = path.substr(path.rfind('/') + 1),
            .path = path,
            .bytes = bytes,
            .isDirectory = isDirectory,
            .children = std::move(children)};
}

// With zero bytes a share in proportion would be no sweep at all; only the fixed sweep makes such
// a folder visible.
SizeNode lockedFolder(const std::string& path)
{
    SizeNode node = item(path, 0);
    node.isLocked = true;
    node.category = StorageCategory::system;
    return node;
}

TEST(SunburstLayout, EmptyFocusAndRestOnly)
{
    EXPECT_TRUE(SunburstLayout::arcs(item("/f", 0), 5, 1.0).empty());
    SizeNode focus = item("/f", 10);
    focus.restBytes = 10;
    focus.restCount = 1;
    focus.category = StorageCategory::developer;
    const auto arcs = SunburstLayout::arcs(focus, 5, 1.0);
    ASSERT_EQ(arcs.size(), 1u);
    // The rest has no path of its own, so it carries the focus folder's path and category.
    EXPECT_EQ(arcs[0], (SunburstArc{"/f", 1, 0, 360, SunburstKind::rest, "1 small item", 10, StorageCategory::developer,
                                    false}));
    // The kind is part of the id because rest and "Other" arcs both use their parent's path.
    EXPECT_EQ(arcs[0].id(), "1:rest:/f");
}

TEST(SunburstLayout, SharesInProportion)
{
    const auto arcs =
        SunburstLayout::arcs(item("/f", 4'000'000, true, {item("/f/a", 3'000'000), item("/f/b", 1'000'000)}), 5, 1.0);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0].path, "/f/a");
    EXPECT_DOUBLE_EQ(arcs[0].endDegrees, 270);
    EXPECT_DOUBLE_EQ(arcs[1].startDegrees, 270);
    EXPECT_DOUBLE_EQ(arcs[1].endDegrees, 360);
}

TEST(SunburstLayout, LockedFoldersGetThinFixedSweeps)
{
    auto arcs =
        SunburstLayout::arcs(item("/f", 1'000'000, true, {lockedFolder("/f/l"), item("/f/a", 1'000'000)}), 5, 1.0);
    ASSERT_EQ(arcs.size(), 2u);
    // The locked folder takes 2 degrees off the circle first, and the sized items share the other
    // 358. It is listed first but drawn last.
    EXPECT_DOUBLE_EQ(arcs[0].endDegrees, 358);
    EXPECT_EQ(arcs[1].path, "/f/l");
    EXPECT_TRUE(arcs[1].isLocked);
    EXPECT_DOUBLE_EQ(arcs[1].startDegrees, 358);
    EXPECT_DOUBLE_EQ(arcs[1].endDegrees, 360);

    SizeNodeList many;
    // Starting at 1000 keeps the numbers at four digits, so order by name is also order by number.
    for (int i = 0; i < 200; ++i) many.push_back(lockedFolder("/f/l" + std::to_string(1000 + i)));
    many.push_back(item("/f/a", 5));
    arcs = SunburstLayout::arcs(item("/f", 5, true, many), 5, 1.0);
    ASSERT_EQ(arcs.size(), 201u);
    // At 2 degrees each, 200 locked folders would need 400. Together they get at most half the
    // circle, so each has 180 / 200 = 0.9, and is still not gathered for being under one degree.
    EXPECT_DOUBLE_EQ(arcs[0].endDegrees, 180);
    EXPECT_NEAR(arcs[1].sweepDegrees(), 0.9, 1e-12);
    EXPECT_NEAR(arcs.back().endDegrees, 360, 1e-9);

    // Only locked: from the parent's start, 2 degrees each, the rest stays empty.
    arcs = SunburstLayout::arcs(item("/f", 0, true, {lockedFolder("/f/b"), lockedFolder("/f/a")}), 5, 1.0);
    ASSERT_EQ(arcs.size(), 2u);
    // Locked folders are ordered by name, not as listed.
    EXPECT_EQ(arcs[0].path, "/f/a");
    EXPECT_DOUBLE_EQ(arcs[1].endDegrees, 4);
}

TEST(SunburstLayout, NarrowItemsGatherIntoOther)
{
    // b is 0.5 degrees of a's 10-degree arc: it joins a's "Other" in ring 2.
    SizeNode a = item(
        "/f/a", 1000, true,
        {item("/f/a/big", 950, true, {item("/f/a/big/x", 950)}), item("/f/a/b", 50, true, {item("/f/a/b/deep", 50)})});
    // 36000 bytes over 360 degrees make 100 bytes a degree, so a gets 10 degrees and its big 9.5.
    // The zero-byte folder gets no arc and doesn't bring an "Other" into ring 1.
    SizeNode focus = item("/f", 36000, true, {item("/f/z", 35000, false), a, item("/f/zero", 0)});
    focus.restBytes = 0;
    const auto arcs = SunburstLayout::arcs(focus, 5, 1.0);
    std::vector<std::string> ids;
    for (const auto& arc : arcs) ids.push_back(arc.id());
    // Arcs come ring by ring, not branch by branch: big/x follows a's "Other". Nothing below b is
    // drawn, as b has no arc of its own.
    EXPECT_EQ(ids, (std::vector<std::string>{"1:node:/f/z", "1:node:/f/a", "2:node:/f/a/big", "2:other:/f/a",
                                             "3:node:/f/a/big/x"}));
    EXPECT_EQ(arcs[3].name, "Other");
    EXPECT_EQ(arcs[3].bytes, 50u);
}

TEST(SunburstLayout, RestComesAfterWideAndLockedItems)
{
    SizeNode focus = item("/f", 10'000, true, {item("/f/a", 1000), lockedFolder("/f/l")});
    focus.restBytes = 9000;
    focus.restCount = 12;
    auto arcs = SunburstLayout::arcs(focus, 5, 1.0);
    ASSERT_EQ(arcs.size(), 3u);
    EXPECT_EQ(arcs[0].path, "/f/a");
    EXPECT_EQ(arcs[1].path, "/f/l");
    // The rest is nine times as large as a and still comes last.
    EXPECT_EQ(arcs[2].kind, SunburstKind::rest);
    EXPECT_EQ(arcs[2].name, "12 small items");
    EXPECT_DOUBLE_EQ(arcs[2].endDegrees, 360);

    // A narrow rest joins "Other"; no rest arc.
    focus = item("/f", 100'000, true, {item("/f/a", 99'990)});
    // 10 of 100,000 bytes are 0.036 degrees.
    focus.restBytes = 10;
    arcs = SunburstLayout::arcs(focus, 5, 1.0);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[1].kind, SunburstKind::other);
    EXPECT_EQ(arcs[1].bytes, 10u);
}

TEST(SunburstLayout, RingLimitAndTies)
{
    const SizeNode focus = item("/f", 20, true, {item("/f/b", 10, true, {item("/f/b/x", 10)}), item("/f/a", 10)});
    // No rings, no arcs; with one ring b's child is cut off, and with two it is the third arc.
    EXPECT_TRUE(SunburstLayout::arcs(focus, 0, 1.0).empty());
    const auto one = SunburstLayout::arcs(focus, 1, 1.0);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].path, "/f/a");  // equal bytes: by name
    EXPECT_EQ(SunburstLayout::arcs(focus, 2, 1.0).size(), 3u);
}

}  // namespace
}  // namespace lumetry
