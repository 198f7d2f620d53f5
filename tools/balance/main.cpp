// balance [--runs K] [--casual-runs C] [--seed S] [--levels A-B] [--jobs N] [--asset-dir DIR] [--out FILE] [--tuning-check]
// Plays every shipped level K games with the greedy and strong bots and C (default 2K) with the
// casual one, whose rules compare levels and need the narrower intervals, on seeds the level
// tuning never uses and writes a Markdown report: each win rate with its 95 % interval, steps
// and stars, and the levels that break the rules of the curve. Levels where feng tiles fall are
// also played in Mahjong mode (tile theme 1) and the curve is checked in that mode too.
// Exit status 1 when a rule is broken, 2 for bad arguments, an unreadable level or a failed run.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/autoplay/balance_rules.h"
#include "game/autoplay/batch.h"
#include "game/build_paths.h"
#include "game/board/level.h"

namespace {

using tf::autoplay::BotKind;
namespace bal = tf::balance;

// Turns the command line into one flat list of seeded bot games, plays them as a batch and
// condenses the results into a Markdown report. The game list is cut into slots, one for a level,
// bot and mode, and a slot remembers which stretch of games is its own, so results find their way
// back by position. Summarise reduces a stretch to statistics, which land in `levels` for the
// default mode or `mahjong` for the other, both indexed alike. The curve is checked on both lists
// before the report is put together, and the exit status follows from what broke.
const char* kUsage =
    "usage: balance [--runs K] [--casual-runs C] [--seed S] [--levels A-B] [--jobs N] [--asset-dir DIR] [--out FILE]\n"
    "               [--tuning-check]   (allow tuning seeds: a look while tuning, marked as not the report)\n";
constexpr BotKind kBots[] = {BotKind::Casual, BotKind::Greedy, BotKind::Strong};

// Succeeds only when the whole string is one int: "12x", "" and an overflowing number are refused.
// After "12x" `out` already holds 12, so a caller must not go on with it after false.
bool Number(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Takes a share from 0 to 1 and rounds to whole percent: 0.954 becomes "95 %".
std::string Pct(double v) { return std::to_string((int)std::lround(v * 100)) + " %"; }
std::string Fix(double v, int digits = 1) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}
std::string WithInterval(const bal::BotStats& s) {
  bal::Interval i = s.interval();
  return Pct(s.rate()) + " (" + std::to_string((int)std::lround(i.low * 100)) + "–" +
         std::to_string((int)std::lround(i.high * 100)) + ")";
}

// The fields first gather sums and are then divided in place. Stars and steps are averaged over
// all games, lost ones included, but winSteps and the star shares over wins alone. A three-star
// win counts in both shares: of 10 wins, 4 with two stars and 1 with three give twoStars 0.5 and
// threeStars 0.1. With no games or no wins the division is skipped.
bal::BotStats Summarise(const std::vector<tf::autoplay::BatchResult>& games) {
  bal::BotStats s;
  int two = 0, three = 0;
  for (const auto& g : games) {
    ++s.games;
    s.unfinished += !g.ended;
    s.stars += g.stars;
    s.steps += g.steps;
    if (g.won) {
      ++s.wins;
      s.winSteps += g.steps;
      two += g.stars >= 2;
      three += g.stars >= 3;
    }
  }
  if (s.games) {
    s.stars /= s.games;
    s.steps /= s.games;
  }
  if (s.wins) {
    s.winSteps /= s.wins;
    s.twoStars = (double)two / s.wins;
    s.threeStars = (double)three / s.wins;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // Zero in casualRuns and last means "not given". The options refuse 0 for both, so a user's
  // value can't be mistaken for it.
  int runs = 100, casualRuns = 0, first = 1, last = 0, jobs = tf::autoplay::AvailableCores();
  int seed = (int)bal::kReportSeedFirst;
  std::string assetDir = tf::build::AssetDir(), out;
  bool tuningCheck = false, explicitLast = false;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    // Takes the argument after the option and moves i onto it. When the value is then refused, the
    // message below therefore names the value, not the option.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    if (args[i] == "-h" || args[i] == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (args[i] == "--tuning-check") { tuningCheck = true; continue; }
    if (args[i] == "--runs" && value(v) && Number(v, runs) && runs > 0) continue;
    if (args[i] == "--casual-runs" && value(v) && Number(v, casualRuns) && casualRuns > 0) continue;
    if (args[i] == "--seed" && value(v) && Number(v, seed) && seed >= 0) continue;
    if (args[i] == "--jobs" && value(v) && Number(v, jobs) && jobs > 0) continue;
    if (args[i] == "--asset-dir" && value(v) && !v.empty()) { assetDir = v; continue; }
    if (args[i] == "--out" && value(v) && !v.empty()) { out = v; continue; }
    if (args[i] == "--levels" && value(v)) {
      // Both ends are required: "3-7" passes, while "5" has no dash and "7-3" runs backwards, so
      // both end in the bad argument message.
      auto dash = v.find('-');
      if (dash != std::string::npos && Number(v.substr(0, dash), first) && Number(v.substr(dash + 1), last) &&
          first >= 1 && last >= first) {
        explicitLast = true;
        continue;
      }
    }
    std::fprintf(stderr, "balance: bad argument '%s'\n%s", args[i].c_str(), kUsage);
    return 2;
  }
  // Waits until all options are read, so that --runs counts wherever it stands: --runs 50 alone
  // gives 100 casual games.
  if (casualRuns == 0) casualRuns = 2 * runs;
  // Game k of a bot uses seed + k, so the bot with more games decides the last seed used. With the
  // defaults that is the casual one, 200 games on seed to seed + 199.
  const int most = std::max(runs, casualRuns);
  // The report measures games the tuning has not seen.
  if (!tuningCheck && (uint32_t)seed <= bal::kTuningSeedLast && (uint32_t)seed + (uint32_t)most - 1 >= bal::kTuningSeedFirst) {
    std::fprintf(stderr, "balance: seeds %d..%d overlap the tuning seeds %u..%u; pick --seed above %u (or --tuning-check for a look while tuning)\n", seed,
                 seed + most - 1, bal::kTuningSeedFirst, bal::kTuningSeedLast, bal::kTuningSeedLast);
    return 2;
  }
  eng::Log::SetStderrLevel(eng::LogLevel::Error);

  namespace fs = std::filesystem;
  auto file = [&](int n) { return (fs::path(assetDir) / "Levels" / (std::to_string(n) + ".json")).string(); };
  if (last == 0) {
    // Without --levels, first is still 1 and files are probed upwards until a number is missing:
    // with 1, 2 and 4 present, last becomes 2. With no 1.json it stays 0 and the empty list is
    // reported below.
    last = first - 1;
    while (fs::exists(file(last + 1))) ++last;
  }
  std::vector<bal::LevelStats> levels;
  std::vector<tf::Level> data;
  for (int n = first; n <= last; ++n) {
    auto res = tf::LoadLevelFile(file(n));
    if (!res.ok()) {
      for (const auto& e : res.errors) std::fprintf(stderr, "balance: %s\n", e.c_str());
      if (res.errors.empty()) std::fprintf(stderr, "balance: level %d cannot be read\n", n);
      return 2;
    }
    // `data` and `levels` grow together, so one index finds a level in either; the slots and
    // fengLevels rely on this.
    data.push_back(*res.level);
    bal::LevelStats s;
    s.level = n;
    s.stepLimit = res.level->stepLimit;
    levels.push_back(s);
  }
  if (levels.empty()) {
    std::fprintf(stderr, "balance: no levels %d..%d in %s\n", first, last, assetDir.c_str());
    return 2;
  }

  // Every level with each bot in the default mode; levels where feng tiles fall once more in
  // Mahjong mode (tile theme 1), where feng tiles never make runs.
  struct Slot {
    // An index into `levels`, `mahjong` and `data`, not the level's number.
    size_t level;
    BotKind bot;
    tf::GameMode mode;
    // The slot's stretch in `games`, and the same stretch in the results.
    size_t first, count;
  };
  std::vector<Slot> slots;
  std::vector<tf::autoplay::BatchGame> games;
  auto add = [&](size_t i, BotKind bot, tf::GameMode mode) {
    int n = bot == BotKind::Casual ? casualRuns : runs;
    // games.size() is read before the slot's games are added, so it is where they start. With 100
    // runs and 200 casual ones, the first level's slots cover games 0-199, 200-299 and 300-399.
    slots.push_back({i, bot, mode, games.size(), (size_t)n});
    // Seeds restart at `seed` for each slot, so bots and modes are compared on the same seeds
    // rather than on different luck.
    for (int k = 0; k < n; ++k) games.push_back({levels[i].level, nullptr, bot, (uint32_t)(seed + k), mode});
  };
  // Copied before any statistics are in, so it carries just level numbers and step limits; the
  // rates are filled in after the batch.
  std::vector<bal::LevelStats> mahjong = levels;  // levels without feng play alike in both modes
  std::vector<int> fengLevels;
  for (size_t i = 0; i < levels.size(); ++i) {
    for (BotKind bot : kBots) add(i, bot, tf::GameMode::Ravelle);
    if (data[i].feng) {
      fengLevels.push_back((int)i);
      add(i, BotKind::Casual, tf::GameMode::Mahjong);
      add(i, BotKind::Strong, tf::GameMode::Mahjong);
    }
  }
  auto t0 = std::chrono::steady_clock::now();
  size_t shown = 0;
  std::string error;
  // The slots look results up by position, so results[i] must belong to games[i], in whatever
  // order the workers finish.
  auto results = tf::autoplay::PlayBatch(
      assetDir, games, jobs,
      [&](size_t done) {
        // Prints only when another twentieth of the games is done, and at the very end: with 1000
        // games, at 50, 100 and so on.
        if (done * 20 / games.size() == shown * 20 / games.size() && done != games.size()) return;
        shown = done;
        std::fprintf(stderr, "\rbalance: %zu of %zu games", done, games.size());
      },
      error);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::fprintf(stderr, "\n");
  if (!error.empty()) {
    std::fprintf(stderr, "balance: %s\n", error.c_str());
    return 2;
  }
  for (const Slot& sl : slots) {
    auto begin = results.begin() + (long)sl.first;
    bal::BotStats st = Summarise({begin, begin + (long)sl.count});
    // Picks the list by mode, so a feng level's Mahjong figures never overwrite its default ones;
    // the report shows the two side by side.
    bal::LevelStats& L = sl.mode == tf::GameMode::Mahjong ? mahjong[sl.level] : levels[sl.level];
    (sl.bot == BotKind::Casual ? L.casual : sl.bot == BotKind::Greedy ? L.greedy : L.strong) = st;
    // Until its own games say otherwise, a level plays in Mahjong mode as it does by default.
    if (sl.mode == tf::GameMode::Ravelle && !data[sl.level].feng)
      (sl.bot == BotKind::Casual ? mahjong[sl.level].casual : sl.bot == BotKind::Greedy ? mahjong[sl.level].greedy : mahjong[sl.level].strong) = st;
  }
  // Must come after all slots are stored, since the check gets the list of levels as a whole.
  std::vector<std::string> broken = bal::CheckCurve(levels);
  // The curve once more as a player of tile theme 1 meets it; what breaks only there is listed.
  for (const std::string& b : bal::CheckCurve(mahjong))
    if (std::find(broken.begin(), broken.end(), b) == broken.end()) broken.push_back("Mahjong mode: " + b);

  // Options left at their defaults are omitted to keep the command short. --jobs is not repeated,
  // as it changes only the time.
  std::string command = "build/balance";
  if (seed != (int)bal::kReportSeedFirst) command += " --seed " + std::to_string(seed);
  if (runs != 100) command += " --runs " + std::to_string(runs);
  if (casualRuns != 2 * runs) command += " --casual-runs " + std::to_string(casualRuns);
  // A range given by hand is kept even when it starts at 1. Without one, the rerun looks for the
  // level files itself.
  if (first != 1 || explicitLast) command += " --levels " + std::to_string(first) + "-" + std::to_string(last);
  if (tuningCheck) command += " --tuning-check";
  command += " --out " + (out.empty() ? std::string("FILE") : out);

  // The report is built in memory first, so an earlier exit on a bad level or failed batch leaves
  // an existing output file untouched.
  std::ostringstream md;
  md << "# Level balance\n\n";
  if (tuningCheck)
    md << "**A check on tuning seeds, not the report: these games are seen by the tuning.**\n\n";
  md << "Levels " << first << " to " << last << ", each played " << casualRuns << " times by the casual bot and " << runs
     << " times by the greedy and the strong bot, headless through the level scene, on report seeds " << seed << " to "
     << seed + most - 1
     << ". The level generator tunes step limits and stars on seeds " << bal::kTuningSeedFirst << " to "
     << bal::kTuningSeedLast << " only, so these games are " << (tuningCheck ? "not " : "") << "unseen by the tuning. "
     << "The " << fengLevels.size() << " levels where feng tiles fall are played once more, by the casual and the "
     << "strong bot, in Mahjong mode (below). Reproduce it with `" << command << "` (it took " << Fix(seconds / 60, 1)
     << " minutes with " << jobs << " worker processes; `--jobs N` changes only the time). The games step 10 frames a "
     << "game second; a test holds that a game plays the same as at 60.\n\n"
     << "Win rates are shown with their 95 % Wilson interval. " << bal::RulesText() << "\n\n"
     << "Stars: one for any win; two and three from the " << (int)std::lround(bal::kTwoStarShare * 100) << "th and "
     << (int)std::lround(bal::kThreeStarShare * 100)
     << "th percentiles of the casual bot's winning scores on the tuning seeds. The columns ★★ and ★★★ show the share of "
     << "the casual bot's wins here that reach them (the aim is about " << Pct(1 - bal::kTwoStarShare) << " and "
     << Pct(1 - bal::kThreeStarShare) << ").\n\n"
     << "| level | role | steps | casual win | casual steps to win | ★★ | ★★★ | greedy win | strong win |\n"
     << "|---:|:---|---:|---:|---:|---:|---:|---:|---:|\n";
  // The star shares come from the casual bot alone, as its scores are the ones the star limits are
  // set by.
  for (const auto& s : levels)
    md << "| " << s.level << " | " << bal::RoleName(bal::RoleOf(s.level)) << " | " << s.stepLimit << " | "
       << WithInterval(s.casual) << " | " << Fix(s.casual.winSteps) << " | " << Pct(s.casual.twoStars) << " | "
       << Pct(s.casual.threeStars) << " | " << WithInterval(s.greedy) << " | " << WithInterval(s.strong) << " |\n";
  md << "\n## Mahjong mode\n\n"
     << "Tile theme 1 plays in Mahjong mode, where feng tiles match only as three equal tiles and never make runs. The "
     << "levels where feng tiles fall, played in that mode by the casual and the strong bot on the same seeds; the "
     << "curve's rules are checked once more with these rates in place of the default ones (the other levels play "
     << "alike in both modes).\n\n"
     << "| level | role | steps | casual win | default mode | casual steps to win | ★★ | ★★★ | strong win |\n"
     << "|---:|:---|---:|---:|---:|---:|---:|---:|---:|\n";
  // fengLevels holds indices, so i finds the same level in `mahjong` and in `levels`, whose casual
  // rate fills the "default mode" column.
  for (int i : fengLevels) {
    const auto& s = mahjong[(size_t)i];
    md << "| " << s.level << " | " << bal::RoleName(bal::RoleOf(s.level)) << " | " << s.stepLimit << " | "
       << WithInterval(s.casual) << " | " << Pct(levels[(size_t)i].casual.rate()) << " | " << Fix(s.casual.winSteps)
       << " | " << Pct(s.casual.twoStars) << " | " << Pct(s.casual.threeStars) << " | " << WithInterval(s.strong) << " |\n";
  }
  // Keeps the table from ending at its header when no chosen level has feng tiles.
  if (fengLevels.empty()) md << "| – | | | | | | | | |\n";
  md << "\n## Levels that break the curve\n\n";
  if (broken.empty()) md << "None.\n";
  for (auto& b : broken) md << "- " << b << "\n";

  // Progress and the closing summary go to stderr, so stdout can be redirected and holds just the
  // report.
  if (out.empty()) {
    std::fputs(md.str().c_str(), stdout);
  } else {
    std::ofstream f(out, std::ios::trunc);
    f << md.str();
    if (!f) {
      std::fprintf(stderr, "balance: cannot write %s\n", out.c_str());
      return 2;
    }
  }
  std::fprintf(stderr, "balance: %zu games in %.1f s on %d workers; %zu rules broken\n", games.size(), seconds, jobs,
               broken.size());
  // Broken rules change only the status; the report listing them has been written by now.
  return broken.empty() ? 0 : 1;
}
