// Test entry for the layers below the app.
#include <gtest/gtest.h>

#include "support/TestOutcome.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return lumetry::testing::outcome(RUN_ALL_TESTS());
}
