/*
 * Judges measured win rates against the level curve and turns winning scores into star thresholds.
 * A level's number gives its role, and the role picks the rules CheckCurve applies and the ranges
 * the two band functions return. CheckCurve works on Wilson intervals rather than bare rates, so a
 * result from few games has to clear a wider margin. Nothing is kept between calls.
 */
#include "game/autoplay/balance_rules.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tf::balance {

// With no games the answer is the whole range 0..1. Few games give a wide interval: 9 wins of 10
// come out as about 0.60 to 0.98, and even 10 of 10 has a low end near 0.72.
Interval Wilson(int wins, int games, double z) {
  if (games <= 0) return {0, 1};
  double n = games, p = std::clamp(wins / n, 0.0, 1.0), z2 = z * z;
  double d = 1 + z2 / n;
  double centre = (p + z2 / (2 * n)) / d;
  double half = z / d * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// The order of the tests matters: level 10 is still Opening, and 20 divides by 5 as well, so the
// test for tens must come before the one for fives.
Role RoleOf(int level) {
  if (level <= kOpeningLevels) return Role::Opening;
  if (level % 10 == 0) return Role::Tenth;
  if (level % 5 == 0) return Role::Fifth;
  return Role::Regular;
}

const char* RoleName(Role r) {
  switch (r) {
    case Role::Opening: return "opening";
    case Role::Fifth: return "5th";
    case Role::Tenth: return "peak";
    default: return "";
  }
}

// The bands leave gaps between roles (a peak ends at 0.53, a 5th level starts at 0.68 and ends at
// 0.76, a regular one starts at 0.88); overlapping bands could break the neighbour rules in
// CheckCurve.
Band TargetBand(Role r) {
  switch (r) {
    case Role::Opening: return {0.985, 1.0};
    case Role::Fifth: return {0.68, 0.76};
    case Role::Tenth: return {0.46, 0.53};
    default: return {0.88, 0.97};
  }
}

Band MahjongWindow(Role r, int level) {
  switch (r) {
    case Role::Opening: return {0.97, 1.0};
    case Role::Fifth: return {0.60, 0.78};
    case Role::Tenth: return {0.30, 0.53};
    // Last digits 4 and 6 lie beside a 5th level, so their lower bound stays above that level's
    // 0.78; elsewhere 0.68 is enough to clear the peak's 0.53.
    default: return {level % 10 == 4 || level % 10 == 6 ? 0.85 : 0.68, 1.0};
  }
}

namespace {

// Whole percents, for messages only: the checks compare unrounded values, so 0.896 can be reported
// as 90 % against a floor of 90 %.
std::string Pct(double v) { return std::to_string((int)std::lround(v * 100)) + " %"; }
std::string Range(const Interval& i) { return Pct(i.low) + "–" + Pct(i.high); }
std::string Name(int level) { return "level " + std::to_string(level); }

}  // namespace

std::vector<std::string> CheckCurve(const std::vector<LevelStats>& levels) {
  std::vector<std::string> broken;
  std::map<int, const LevelStats*> byLevel;
  for (const LevelStats& s : levels) byLevel[s.level] = &s;
  auto find = [&](int level) -> const LevelStats* {
    auto it = byLevel.find(level);
    return it == byLevel.end() ? nullptr : it->second;
  };
  for (const LevelStats& s : levels) {
    const int L = s.level;
    const Interval casual = s.casual.interval(), strong = s.strong.interval();
    // The low end must reach the floor, so the number of games counts too: a perfect record needs
    // 35 games to pass 0.90.
    if (RoleOf(L) == Role::Opening && casual.low < kOpeningCasual)
      broken.push_back(Name(L) + ": casual wins " + Range(casual) + ", the first " + std::to_string(kOpeningLevels) +
                       " levels need at least " + Pct(kOpeningCasual));
    if (casual.low < kCasualFloor)
      broken.push_back(Name(L) + ": casual wins " + Range(casual) + ", below the floor of " + Pct(kCasualFloor));
    if (s.strong.games > 0 && strong.low < kStrongFloor)
      broken.push_back(Name(L) + ": strong wins " + Range(strong) + ", below " + Pct(kStrongFloor) + " (not fair)");
    // Skipped without a win, when there is no average to judge. With a limit of 40 steps, an
    // average below 10 is reported.
    if (s.stepLimit > 0 && s.casual.wins > 0 && s.casual.winSteps < kQuickWin * s.stepLimit)
      broken.push_back(Name(L) + ": casual wins in " + std::to_string((int)std::lround(s.casual.winSteps)) + " of " +
                       std::to_string(s.stepLimit) + " steps, too easy to matter");
    // Harder than a neighbour: this level's rate lies below the whole of the neighbour's interval.
    auto harder = [&](int other, const char* what) {
      const LevelStats* o = find(other);
      if (!o || o->casual.games == 0) return;
      // A tie counts as broken. A neighbour with 90 wins of 100 has a low end near 0.826, so a
      // rate of 0.82 passes and 0.83 does not.
      if (s.casual.rate() >= o->casual.interval().low)
        broken.push_back(Name(L) + ": casual wins " + Pct(s.casual.rate()) + ", not clearly below " + Name(other) + " (" +
                         Range(o->casual.interval()) + "); " + what);
    };
    if (RoleOf(L) == Role::Fifth || RoleOf(L) == Role::Tenth) {
      harder(L - 1, "every 5th level is harder than its neighbours");
      harder(L + 1, "every 5th level is harder than its neighbours");
    }
    // The level just before the peak was compared above, so for level 20 this covers 11 to 18.
    if (RoleOf(L) == Role::Tenth)
      for (int other = L - 9; other <= L - 2; ++other) harder(other, "every 10th level is the peak of its ten");
    int unfinished = s.casual.unfinished + s.greedy.unfinished + s.strong.unfinished;
    if (unfinished) broken.push_back(Name(L) + ": " + std::to_string(unfinished) + " games did not end");
  }
  return broken;
}

// The floors come from the constants, but the quarter of the steps, the 95 % and the 5th and 10th
// levels are spelled out, so a change to those rules must be made here too.
std::string RulesText() {
  return "For the casual bot: the first " + std::to_string(kOpeningLevels) + " levels won at least " +
         Pct(kOpeningCasual) + "; after them every 5th level clearly harder than both neighbours and every 10th level " +
         "clearly the hardest of its ten (its win rate below the whole interval of each level compared); no level below " +
         Pct(kCasualFloor) + "; its wins take on average at least a quarter of the level's steps. For the strong bot: " +
         "every level won at least " + Pct(kStrongFloor) + ". A floor holds when the lower end of the 95 % interval " +
         "reaches it. The greedy bot is shown for comparison and has no rule of its own.";
}

int Quantile(std::vector<int> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Ranks count from 1: ten values at q 0.35 give rank 4, the fourth smallest. A q of 0 gives rank
  // 0, which is taken as the smallest value.
  size_t rank = (size_t)std::ceil(std::clamp(q, 0.0, 1.0) * v.size());
  return v[rank == 0 ? 0 : rank - 1];
}

std::vector<int> StarThresholds(std::vector<int> scores) {
  if (scores.empty()) return {};
  auto down10 = [](int s) { return std::max(10, s / 10 * 10); };
  // Any win earns the first star: below the lowest winning score seen, with room for unseen games.
  int lowest = *std::min_element(scores.begin(), scores.end());
  int one = down10(lowest / 2);
  // The step of 10 keeps the thresholds rising when scores bunch up: if every win scored 50, the
  // result is 20, 50, 60.
  int two = std::max(one + 10, down10(Quantile(scores, kTwoStarShare)));
  int three = std::max(two + 10, down10(Quantile(scores, kThreeStarShare)));
  return {one, two, three};
}

}  // namespace tf::balance
