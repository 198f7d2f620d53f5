/*
 * Starts an engine with empty settings and checks that RunFrames advances frameCount once per
 * frame.
 */
#include <gtest/gtest.h>
#include "engine/core/engine.h"
TEST(Core, Boots) { eng::Engine e({}); e.RunFrames(2); EXPECT_EQ(e.time().frameCount, 2); }
