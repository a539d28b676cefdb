#pragma once

#include <gtest/gtest.h>

namespace lumetry::testing {

// The exit code CTest reads as "skipped": a program whose every case that ran
// was skipped proves nothing, and says so. Its output alone can't tell: every
// case failing prints the same "0 tests passed" line.
inline constexpr int everyCaseSkipped = 77;

// What a test program returns once its cases have run.
inline int outcome(int result)
{
    const auto& unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0) return everyCaseSkipped;
    return result;
}

}  // namespace lumetry::testing
