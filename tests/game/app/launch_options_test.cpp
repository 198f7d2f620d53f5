#include <gtest/gtest.h>

#include "game/app/launch_options.h"

using namespace tf;

TEST(CliTest, FlagsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  const Case cases[] = {
      {{}, true},
      {{"--headless", "--frames", "120", "--seed", "7"}, true},
      {{"--data-dir", "/tmp/x", "--window", "720x1280"}, true},
      {{"--frames"}, false},
      {{"--frames", "-3"}, false},
      {{"--frames", "12x"}, false},
      {{"--seed", "4294967296"}, false},
      {{"--window", "540"}, false},
      {{"--window", "10x10"}, false},
      {{"--data-dir", "--headless"}, false},
      {{"--screenshot", "a.png"}, false},
      {{"--bogus"}, false},
  };
  for (const Case& c : cases) {
    CliResult r = ParseCommandLine(c.args);
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.options.has_value(), c.ok) << joined << " -> " << r.error;
    if (!c.ok) {
      EXPECT_FALSE(r.error.empty()) << joined;
    }
  }
  CliResult r = ParseCommandLine({"--headless", "--frames", "120", "--seed", "7", "--window", "720x1280"});
  ASSERT_TRUE(r.options);
  EXPECT_TRUE(r.options->engine.headless);
  EXPECT_TRUE(r.options->engine.manualClock);
  EXPECT_EQ(r.options->frames, 120);
  EXPECT_EQ(r.options->engine.seed, 7u);
  EXPECT_EQ(r.options->engine.windowWidth, 720);
  EXPECT_EQ(r.options->engine.windowHeight, 1280);
}
