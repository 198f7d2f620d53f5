// balance [--runs K] [--seed S] [--levels A-B] [--asset-dir DIR] [--out FILE]
// Plays every shipped level K games per bot and writes a Markdown report: win rate, average
// stars and average steps per level, and the levels that break the rules of the curve.
// Exit status 1 when a rule is broken, 2 for bad arguments or an unreadable level.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/autoplay/autoplayer.h"
#include "game/board/level_manager.h"

namespace {

using tf::autoplay::BotKind;

// The curve: the first levels are for everyone, no level is out of reach, and the difficulty
// does not drop sharply from one level to the level two after it.
constexpr double kFirstLevelsGreedy = 0.95;
constexpr int kFirstLevels = 5;
constexpr double kStrongFloor = 0.20;
constexpr double kWideMargin = 0.30;


bool Number(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

struct Stats {
  double winRate = 0, stars = 0, steps = 0;
  int unfinished = 0;
};

Stats Summarise(const std::vector<tf::autoplay::GameResult>& games) {
  Stats s;
  for (auto& g : games) {
    s.winRate += g.won;
    s.stars += g.stars;
    s.steps += g.steps;
    s.unfinished += !g.ended();
  }
  double n = games.empty() ? 1 : (double)games.size();
  s.winRate /= n;
  s.stars /= n;
  s.steps /= n;
  return s;
}

std::string Pct(double v) { return std::to_string((int)(v * 100 + 0.5)) + " %"; }
std::string Fix(double v, int digits = 1) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10, first = 1, last = 0;
  int seed = 1;
  std::string assetDir = TILEFALL_DEFAULT_ASSET_DIR, out;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    if (args[i] == "--runs" && value(v) && Number(v, runs) && runs > 0) continue;
    if (args[i] == "--seed" && value(v) && Number(v, seed) && seed >= 0) continue;
    if (args[i] == "--asset-dir" && value(v) && !v.empty()) { assetDir = v; continue; }
    if (args[i] == "--out" && value(v) && !v.empty()) { out = v; continue; }
    if (args[i] == "--levels" && value(v)) {
      auto dash = v.find('-');
      if (dash != std::string::npos && Number(v.substr(0, dash), first) && Number(v.substr(dash + 1), last) &&
          first >= 1 && last >= first)
        continue;
    }
    std::fprintf(stderr, "balance: bad argument '%s'\nusage: balance [--runs K] [--seed S] [--levels A-B] [--asset-dir DIR] [--out FILE]\n",
                 args[i].c_str());
    return 2;
  }
  eng::Log::SetStderrLevel(eng::LogLevel::Error);

  std::vector<int> levels;
  std::vector<Stats> greedy, strong;
  {
    tf::autoplay::Session session(assetDir);
    int top = tf::LevelManager::LastLevelNumber();
    if (last == 0 || last > top) last = top;
    for (int level = first; level <= last; ++level) {
      levels.push_back(level);
      for (BotKind bot : {BotKind::Greedy, BotKind::Strong}) {
        std::vector<tf::autoplay::GameResult> games;
        for (int k = 0; k < runs; ++k) {
          tf::autoplay::GameSetup setup;
          setup.assetDir = assetDir;
          setup.level = level;
          setup.bot = bot;
          setup.seed = (uint32_t)(seed + k);
          games.push_back(session.Play(setup));
          if (games.back().failure == "no-level") {
            std::fprintf(stderr, "balance: %s\n", games.back().detail.c_str());
            return 2;
          }
        }
        (bot == BotKind::Greedy ? greedy : strong).push_back(Summarise(games));
      }
      std::fprintf(stderr, "level %d: greedy %s, strong %s\n", level, Pct(greedy.back().winRate).c_str(),
                   Pct(strong.back().winRate).c_str());
    }
  }

  std::vector<std::string> broken;
  for (size_t i = 0; i < levels.size(); ++i) {
    int L = levels[i];
    if (L <= kFirstLevels && greedy[i].winRate < kFirstLevelsGreedy)
      broken.push_back("level " + std::to_string(L) + ": greedy wins " + Pct(greedy[i].winRate) + ", the first " +
                       std::to_string(kFirstLevels) + " levels need " + Pct(kFirstLevelsGreedy));
    if (strong[i].winRate < kStrongFloor)
      broken.push_back("level " + std::to_string(L) + ": strong wins " + Pct(strong[i].winRate) + ", below " +
                       Pct(kStrongFloor));
    if (i >= 2 && levels[i - 2] == L - 2 && strong[i].winRate - strong[i - 2].winRate > kWideMargin)
      broken.push_back("level " + std::to_string(L) + ": strong wins " + Pct(strong[i].winRate) + ", far easier than level " +
                       std::to_string(L - 2) + " (" + Pct(strong[i - 2].winRate) + ")");
    if (greedy[i].unfinished || strong[i].unfinished)
      broken.push_back("level " + std::to_string(L) + ": " + std::to_string(greedy[i].unfinished + strong[i].unfinished) +
                       " games did not end");
  }

  std::ostringstream md;
  md << "# Level balance\n\n"
     << "Every shipped level played " << runs << " times by each bot (seeds " << seed << " to " << seed + runs - 1
     << "), headless through the level scene. Made by `build/balance --runs " << runs << " --out docs/balance.md`.\n\n"
     << "Rules of the curve: levels 1 to " << kFirstLevels << " won at least " << Pct(kFirstLevelsGreedy)
     << " of the time by the greedy bot; no level below " << Pct(kStrongFloor)
     << " for the strong bot; no level more than " << (int)(kWideMargin * 100)
     << " points easier (strong win rate) than the level two before it.\n\n"
     << "| level | greedy win | greedy stars | greedy steps | strong win | strong stars | strong steps |\n"
     << "|---:|---:|---:|---:|---:|---:|---:|\n";
  for (size_t i = 0; i < levels.size(); ++i)
    md << "| " << levels[i] << " | " << Pct(greedy[i].winRate) << " | " << Fix(greedy[i].stars, 2) << " | "
       << Fix(greedy[i].steps) << " | " << Pct(strong[i].winRate) << " | " << Fix(strong[i].stars, 2) << " | "
       << Fix(strong[i].steps) << " |\n";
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
  return broken.empty() ? 0 : 1;
}
