// Suites whose outcome is known, for the check that CTest reports each test
// program's run as it ended (cmake/CheckSuiteOutcomes.cmake). Not a suite of
// the project's: every failure here is meant.
#include <gtest/gtest.h>

namespace {

TEST(FailsThroughout, First) { FAIL() << "meant to fail"; }
TEST(FailsThroughout, Second) { FAIL() << "meant to fail"; }

TEST(FailsAndSkips, Fails) { FAIL() << "meant to fail"; }
TEST(FailsAndSkips, Skips) { GTEST_SKIP() << "meant to skip"; }

TEST(SkipsThroughout, First) { GTEST_SKIP() << "meant to skip"; }
TEST(SkipsThroughout, Second) { GTEST_SKIP() << "meant to skip"; }

TEST(PassesAndSkips, Passes) { SUCCEED(); }
TEST(PassesAndSkips, Skips) { GTEST_SKIP() << "meant to skip"; }

}  // namespace
