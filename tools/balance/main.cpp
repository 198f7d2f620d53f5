// balance [--runs K] [--seed S] [--levels A-B] [--jobs N] [--asset-dir DIR] [--out FILE]
// Plays every shipped level K games with each bot (casual, greedy, strong) on seeds the level
// tuning never uses and writes a Markdown report: each win rate with its 95 % interval, steps
// and stars, and the levels that break the rules of the curve.
// Exit status 1 when a rule is broken, 2 for bad arguments, an unreadable level or a failed run.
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
#include "game/board/level.h"

namespace {

using tf::autoplay::BotKind;
namespace bal = tf::balance;

const char* kUsage = "usage: balance [--runs K] [--seed S] [--levels A-B] [--jobs N] [--asset-dir DIR] [--out FILE]\n";
constexpr BotKind kBots[] = {BotKind::Casual, BotKind::Greedy, BotKind::Strong};

bool Number(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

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
  int runs = 100, first = 1, last = 0, jobs = tf::autoplay::AvailableCores();
  int seed = (int)bal::kReportSeedFirst;
  std::string assetDir = TILEFALL_DEFAULT_ASSET_DIR, out;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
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
    if (args[i] == "--runs" && value(v) && Number(v, runs) && runs > 0) continue;
    if (args[i] == "--seed" && value(v) && Number(v, seed) && seed >= 0) continue;
    if (args[i] == "--jobs" && value(v) && Number(v, jobs) && jobs > 0) continue;
    if (args[i] == "--asset-dir" && value(v) && !v.empty()) { assetDir = v; continue; }
    if (args[i] == "--out" && value(v) && !v.empty()) { out = v; continue; }
    if (args[i] == "--levels" && value(v)) {
      auto dash = v.find('-');
      if (dash != std::string::npos && Number(v.substr(0, dash), first) && Number(v.substr(dash + 1), last) &&
          first >= 1 && last >= first)
        continue;
    }
    std::fprintf(stderr, "balance: bad argument '%s'\n%s", args[i].c_str(), kUsage);
    return 2;
  }
  // The report measures games the tuning has not seen.
  if ((uint32_t)seed <= bal::kTuningSeedLast && (uint32_t)seed + (uint32_t)runs - 1 >= bal::kTuningSeedFirst) {
    std::fprintf(stderr, "balance: seeds %d..%d overlap the tuning seeds %u..%u; pick --seed above %u\n", seed,
                 seed + runs - 1, bal::kTuningSeedFirst, bal::kTuningSeedLast, bal::kTuningSeedLast);
    return 2;
  }
  eng::Log::SetStderrLevel(eng::LogLevel::Error);

  namespace fs = std::filesystem;
  auto file = [&](int n) { return (fs::path(assetDir) / "Levels" / (std::to_string(n) + ".json")).string(); };
  if (last == 0) {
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

  std::vector<tf::autoplay::BatchGame> games;
  for (const auto& s : levels)
    for (BotKind bot : kBots)
      for (int k = 0; k < runs; ++k) games.push_back({s.level, nullptr, bot, (uint32_t)(seed + k)});
  auto t0 = std::chrono::steady_clock::now();
  size_t shown = 0;
  std::string error;
  auto results = tf::autoplay::PlayBatch(
      assetDir, games, jobs,
      [&](size_t done) {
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
  for (size_t i = 0; i < levels.size(); ++i)
    for (size_t b = 0; b < 3; ++b) {
      auto begin = results.begin() + (long)((i * 3 + b) * (size_t)runs);
      bal::BotStats st = Summarise({begin, begin + runs});
      (b == 0 ? levels[i].casual : b == 1 ? levels[i].greedy : levels[i].strong) = st;
    }
  std::vector<std::string> broken = bal::CheckCurve(levels);

  std::ostringstream md;
  md << "# Level balance\n\n"
     << "Levels " << first << " to " << last << ", each played " << runs << " times by each bot (casual, greedy, strong), "
     << "headless through the level scene, on report seeds " << seed << " to " << seed + runs - 1
     << ". The level generator tunes step limits and stars on seeds " << bal::kTuningSeedFirst << " to "
     << bal::kTuningSeedLast << " only, so these games are unseen by the tuning. Made by "
     << "`build/balance --out docs/balance.md` in " << Fix(seconds / 60, 1) << " minutes with " << jobs
     << " worker processes.\n\n"
     << "Win rates are shown with their 95 % Wilson interval. " << bal::RulesText() << "\n\n"
     << "Stars: one for any win; two and three from the " << (int)std::lround(bal::kTwoStarShare * 100) << "th and "
     << (int)std::lround(bal::kThreeStarShare * 100)
     << "th percentiles of the casual bot's winning scores on the tuning seeds. The columns ★★ and ★★★ show the share of "
     << "the casual bot's wins here that reach them (the aim is about " << Pct(1 - bal::kTwoStarShare) << " and "
     << Pct(1 - bal::kThreeStarShare) << ").\n\n"
     << "| level | role | steps | casual win | casual steps to win | ★★ | ★★★ | greedy win | strong win |\n"
     << "|---:|:---|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const auto& s : levels)
    md << "| " << s.level << " | " << bal::RoleName(bal::RoleOf(s.level)) << " | " << s.stepLimit << " | "
       << WithInterval(s.casual) << " | " << Fix(s.casual.winSteps) << " | " << Pct(s.casual.twoStars) << " | "
       << Pct(s.casual.threeStars) << " | " << WithInterval(s.greedy) << " | " << WithInterval(s.strong) << " |\n";
  md << "\n## Levels that break the curve\n\n";
  if (broken.empty()) md << "None.\n";
  for (auto& b : broken) md << "- " << b << "\n";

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
  return broken.empty() ? 0 : 1;
}
