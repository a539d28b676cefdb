#include "core/storage/FreedBytes.h"

#include <gtest/gtest.h>

namespace lumetry {
namespace {

// Two items measured while a file had two names, a third once it had a
// fourth: what the third adds is nothing, never a wrapped-round figure.
TEST(FreedBytes, WhatMoreItemsAddIsNeverBelowZero)
{
    const auto names = [](std::uint32_t links) {
        return std::vector<LinkedFile>{{.device = 1, .inode = 9, .namesInside = 1, .links = links, .bytes = 100}};
    };
    FreedBytes part, all;
    for (FreedBytes* set : {&part, &all}) {
        set->add(10, names(2));
        set->add(20, names(2));
    }
    all.add(5, names(4));
    EXPECT_EQ(part.bytes(), 130u);
    EXPECT_EQ(all.bytes(), 35u);
    EXPECT_EQ(all.bytesBeyond(part), 0u);
    EXPECT_EQ(part.bytesBeyond(FreedBytes{}), 130u);
}

}  // namespace
}  // namespace lumetry
