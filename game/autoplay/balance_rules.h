#pragma once
// The level curve: the win rates it asks of each bot, checked against 95 % intervals, and the
// star thresholds measured from the casual player's scores. Shared by the balance report
// (tools/balance), the level generator's tuner (tools/levelgen) and their tests.
#include <cstdint>
#include <string>
#include <vector>

namespace tf::balance {

// The seeds the level generator tunes with and the ones the report plays. They never meet, so
// the report measures games the tuning has not seen. Seeds from 1000000 and from 2000000 were
// earlier reports', whose broken rules led to retuning some levels; they belong to the tuning
// side now.
inline constexpr uint32_t kTuningSeedFirst = 1;
inline constexpr uint32_t kTuningSeedLast = 2999999;
inline constexpr uint32_t kReportSeedFirst = 3000000;

// A 95 % Wilson score interval for `wins` of `games` (both bounds within 0..1).
struct Interval {
  double low = 0, high = 1;
};
Interval Wilson(int wins, int games, double z = 1.96);

// Where a level sits on the curve: the first ten are for everyone; after them every 5th is
// clearly harder than its neighbours and every 10th is the peak of its ten.
enum class Role { Opening, Regular, Fifth, Tenth };
Role RoleOf(int level);
const char* RoleName(Role r);

// The casual player's win rate the tuner aims each role at. The bands sit far enough inside the
// rules that a level tuned into its band still keeps them on games the tuning never saw.
struct Band {
  double low, high;
};
Band TargetBand(Role r);
inline constexpr double kStrongTuneFloor = 0.80;  // the tuner's aim for the strong bot (the rule asks 60 %)

// Where feng tiles fall, Mahjong mode (tile theme 1, no feng runs) plays harder, and one step
// limit serves both modes. The casual player's Mahjong-mode rate must stay where the rules hold
// against the level's neighbours in that mode: a regular level above the peak of its ten, and
// well above a 5th level beside it; a 5th level above the peak; a peak below everything else.
// Level 0 (a level with no place yet) gets the window of its role away from any 5th level.
Band MahjongWindow(Role r, int level = 0);

// The rules' thresholds.
inline constexpr int kOpeningLevels = 10;
inline constexpr double kOpeningCasual = 0.90;  // the first ten: casual wins at least this often
inline constexpr double kCasualFloor = 0.25;    // no level below this for the casual player
inline constexpr double kStrongFloor = 0.60;    // every level is fair: the strong bot wins this often
inline constexpr double kQuickWin = 0.25;       // casual wins need at least this share of the steps

struct BotStats {
  int games = 0, wins = 0, unfinished = 0;
  double stars = 0;     // average over all games
  double steps = 0;     // average over all games
  double winSteps = 0;  // average over the won games
  double twoStars = 0, threeStars = 0;  // share of the won games with at least 2 (3) stars
  double rate() const { return games ? (double)wins / games : 0; }
  Interval interval() const { return Wilson(wins, games); }
};

struct LevelStats {
  int level = 0;
  int stepLimit = 0;
  BotStats casual, greedy, strong;
};

// Every rule broken, as sentences naming the level; `levels` in level order. Neighbours that
// are not in the list are not compared.
std::vector<std::string> CheckCurve(const std::vector<LevelStats>& levels);
// The rules in words, for the report.
std::string RulesText();

// Star thresholds from the scores of the casual player's won games: one star for any win, two
// and three at the set shares of those scores. Rounded to tens, rising; empty with no wins.
inline constexpr double kTwoStarShare = 0.35;    // 2 stars from the 35th percentile
inline constexpr double kThreeStarShare = 0.75;  // 3 stars from the 75th percentile
std::vector<int> StarThresholds(std::vector<int> casualWinScores);
// The q-quantile (0..1) of `v`, by the nearest-rank rule; 0 for an empty list.
int Quantile(std::vector<int> v, double q);

}  // namespace tf::balance
