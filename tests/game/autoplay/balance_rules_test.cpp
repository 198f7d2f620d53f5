// The report's arithmetic: Wilson intervals on known cases, the curve's rules on small tables,
// and star thresholds from a score distribution.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "game/autoplay/balance_rules.h"
#include "support/harness.h"

namespace tf::balance {
namespace {

TEST(BalanceRules, WilsonIntervalsOfKnownCases) {
  struct Case {
    int wins, games;
    double low, high;
  };
  const Case cases[] = {
      {92, 100, 0.8500, 0.9589}, {96, 100, 0.9016, 0.9843}, {50, 100, 0.4038, 0.5962}, {35, 100, 0.2636, 0.4475},
      {180, 200, 0.8506, 0.9343}, {0, 10, 0.0, 0.2775},    {10, 10, 0.7225, 1.0},      {1, 1, 0.2065, 1.0},
  };
  for (const Case& c : cases) {
    Interval i = Wilson(c.wins, c.games);
    EXPECT_NEAR(i.low, c.low, 5e-5) << c.wins << "/" << c.games;
    EXPECT_NEAR(i.high, c.high, 5e-5) << c.wins << "/" << c.games;
  }
  Interval none = Wilson(0, 0);  // nothing measured: nothing known
  EXPECT_EQ(none.low, 0);
  EXPECT_EQ(none.high, 1);
}

BotStats Bot(int wins, int games = 100, double winSteps = 20) {
  BotStats s;
  s.games = games;
  s.wins = wins;
  s.winSteps = winSteps;
  return s;
}

LevelStats Level(int n, int casualWins, int strongWins = 95, int stepLimit = 30, double winSteps = 20) {
  LevelStats s;
  s.level = n;
  s.stepLimit = stepLimit;
  s.casual = Bot(casualWins, 100, winSteps);
  s.strong = Bot(strongWins);
  return s;
}

// A good stretch from 11 to 21: regular levels near 93 %, the 15th near 72 %, the 20th near 48 %.
std::vector<LevelStats> GoodStretch() {
  std::vector<LevelStats> v;
  for (int n = 11; n <= 21; ++n) v.push_back(Level(n, n == 20 ? 48 : n == 15 ? 72 : 93));
  return v;
}

bool Mentions(const std::vector<std::string>& broken, const std::string& what) {
  for (const auto& b : broken)
    if (b.find(what) != std::string::npos) return true;
  return false;
}

TEST(BalanceRules, CurveRulesAreCheckedAgainstTheIntervals) {
  EXPECT_TRUE(CheckCurve(GoodStretch()).empty());

  struct Case {
    const char* name;
    int level;
    LevelStats change;
    const char* expect;  // empty: no rule broken
  };
  const Case cases[] = {
      // 92 of 100 is 92 %, but its interval reaches down to 85 %: not enough for the first ten.
      {"opening by interval", 5, Level(5, 92), "level 5: casual wins 85 %–96 %, the first 10 levels need"},
      {"opening that holds", 5, Level(5, 97), ""},
      {"below the floor", 20, Level(20, 30), "level 20: casual wins 22 %–40 %, below the floor"},
      {"unfair", 14, Level(14, 93, 65), "level 14: strong wins 55 %–74 %, below 60 %"},
      {"quick wins", 13, Level(13, 93, 95, 40, 9), "level 13: casual wins in 9 of 40 steps"},
      // 85 % lies inside the neighbours' intervals (86 %–97 %): not clearly harder.
      {"5th not clearly harder", 15, Level(15, 88), "level 15: casual wins 88 %, not clearly below level 14"},
      // 70 % lies inside the 15th's interval (62 %–80 %): not the peak of its ten.
      {"10th not the peak", 20, Level(20, 70), "not clearly below level 15"},
  };
  for (const Case& c : cases) {
    auto v = GoodStretch();
    for (auto& s : v)
      if (s.level == c.level) s = c.change;
    if (c.level <= 10) v.insert(v.begin(), c.change);
    auto broken = CheckCurve(v);
    if (*c.expect == 0) {
      EXPECT_TRUE(broken.empty()) << c.name << ": " << (broken.empty() ? "" : broken[0]);
    } else {
      EXPECT_TRUE(Mentions(broken, c.expect)) << c.name << ": " << (broken.empty() ? "nothing broken" : broken[0]);
    }
  }
}

TEST(BalanceRules, StarThresholdsFollowTheCasualScores) {
  std::vector<int> scores;
  for (int s = 100; s <= 1090; s += 10) scores.push_back(s);  // 100 scores, 100 ... 1090
  EXPECT_EQ(Quantile(scores, 0.35), 440);
  EXPECT_EQ(Quantile(scores, 0.75), 840);
  EXPECT_EQ(StarThresholds(scores), (std::vector<int>{50, 440, 840}));
  // All wins alike: the thresholds still rise by at least ten.
  EXPECT_EQ(StarThresholds({205, 205, 205}), (std::vector<int>{100, 200, 210}));
  EXPECT_TRUE(StarThresholds({}).empty());
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

int RunBalance(const std::string& args, std::string& out) {
  std::string cmd = std::string(TILEFALL_BINARY_DIR) + "/balance " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The CI smoke of the report: two levels, a few games each, in two workers. So few games cannot
// keep the rules (the intervals are wide), so a broken rule (status 1) is expected here.
TEST(BalanceCommand, WritesTheReportAndRefusesTuningSeeds) {
  test::TempDir dir;
  std::string report = dir.path() + "/balance.md", out;
  int status = RunBalance("--levels 1-2 --runs 3 --casual-runs 4 --jobs 2 --out " + report, out);
  EXPECT_TRUE(status == 0 || status == 1) << out;
  const std::string md = ReadFile(report);
  EXPECT_NE(md.find("4 times by the casual bot and 3 times"), std::string::npos) << md;
  EXPECT_NE(md.find("report seeds 3000000 to 3000003"), std::string::npos) << md;
  EXPECT_NE(md.find("| 1 | opening |"), std::string::npos) << md;
  EXPECT_NE(md.find("| 2 | opening |"), std::string::npos) << md;
  EXPECT_EQ(md.find("| 3 |"), std::string::npos) << md;
  EXPECT_NE(md.find("`build/balance --runs 3 --casual-runs 4 --levels 1-2 --out " + report + "`"), std::string::npos) << md;

  out.clear();
  EXPECT_EQ(RunBalance("--levels 1-1 --runs 3 --seed 50", out), 2);
  EXPECT_NE(out.find("overlap the tuning seeds"), std::string::npos) << out;
  // A look on tuning seeds while tuning is allowed and says so; a level where feng tiles fall
  // (16 is one) is played in Mahjong mode too and gets a row of its own there.
  out.clear();
  std::string look = dir.path() + "/look.md";
  status = RunBalance("--levels 16-16 --runs 2 --casual-runs 2 --jobs 1 --seed 50 --tuning-check --out " + look, out);
  EXPECT_TRUE(status == 0 || status == 1) << out;
  const std::string lmd = ReadFile(look);
  EXPECT_NE(lmd.find("not the report"), std::string::npos) << lmd;
  EXPECT_NE(lmd.find("--seed 50 --runs 2 --casual-runs 2 --levels 16-16 --tuning-check"), std::string::npos) << lmd;
  size_t mahjong = lmd.find("## Mahjong mode");
  ASSERT_NE(mahjong, std::string::npos) << lmd;
  EXPECT_NE(lmd.find("| 16 |"), std::string::npos);
  EXPECT_NE(lmd.find("| 16 |", mahjong), std::string::npos) << lmd;
  out.clear();
  EXPECT_EQ(RunBalance("--levels 1-1 --runs 3 --asset-dir " + dir.path(), out), 2);
}

}  // namespace
}  // namespace tf::balance
