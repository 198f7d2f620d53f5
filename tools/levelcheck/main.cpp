// levelcheck [-v] FILE_OR_DIR...
// Checks level files against the rules the game loads them with. A folder must hold levels
// numbered 1, 2, 3 ... without gaps. Exit status 0 when every file passes.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "game/board/level.h"

namespace fs = std::filesystem;

// Collects the level files of each argument into a map keyed by number, then loads each one with
// the game's own loader and counts passes and failures. The map's order is what lets a folder be
// checked for gaps in one pass. Levels that load are printed through Summary when -v is on; errors
// go to stderr and the run carries on, so one call reports the problems of all files.
static void Summary(const tf::Level& L) {
  std::string suits;
  if (L.feng) suits += " feng";
  if (L.wan) suits += " wan";
  if (L.tong) suits += " tong";
  if (L.tiao) suits += " tiao";
  int tiles = 0, locked = 0, gold = 0, items = 0, bubbles = 0;
  for (auto& m : L.mahjongs) {
    // An empty cell is neither tile nor item, but locks and gold are counted whatever the cell
    // holds.
    if (tf::IsSuit(m.type)) ++tiles;
    else if (m.type != tf::MahjongTypes::none) ++items;
    locked += m.lockedLevel > 0;
    gold += m.isSpecial;
  }
  for (auto& f : L.fixLayer) bubbles += f.type == tf::FixTargetType::Bubble;
  std::printf("  %3s: %2dx%-2d steps %2d stars %d/%d/%d suits%s; %d tiles, %d locked, %d gold, %d items, %d bubbles, %zu targets\n",
              L.name.c_str(), L.row, L.col, L.stepLimit, L.starScores[0], L.starScores[1], L.starScores[2],
              suits.c_str(), tiles, locked, gold, items, bubbles, L.targets.size());
}

int main(int argc, char** argv) {
  bool verbose = false;
  int failures = 0, passed = 0, args = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Acts on the paths after it: in "levelcheck a -v b" only b's levels are summarised.
    if (a == "-v") { verbose = true; continue; }
    if (a == "-h" || a == "--help") {
      std::puts("usage: levelcheck [-v] FILE_OR_DIR...");
      return 0;
    }
    ++args;
    std::map<int, fs::path> files;
    std::error_code ec;
    if (fs::is_directory(a, ec)) {
      for (auto& e : fs::directory_iterator(a)) {
        if (e.path().extension() != ".json") continue;
        std::string stem = e.path().stem().string();
        // Refusing a leading zero keeps 01.json from claiming the same key as 1.json, and rules
        // out level 0.
        if (stem.empty() || stem.find_first_not_of("0123456789") != std::string::npos || stem[0] == '0') {
          std::fprintf(stderr, "%s: (file): level files are named by their number (1.json, 2.json ...)\n", e.path().c_str());
          ++failures;
          continue;
        }
        files[std::stoi(stem)] = e.path();
      }
      if (files.empty()) {
        std::fprintf(stderr, "%s: no level files\n", a.c_str());
        ++failures;
      }
      // With files 1, 2 and 5, expect is 3 on reaching 5: "levels 3..4 are missing" is printed,
      // counted as one failure, and the count goes on from 6.
      int expect = 1;
      for (auto& [n, p] : files) {
        if (n != expect) {
          std::fprintf(stderr, "%s: levels %d..%d are missing\n", a.c_str(), expect, n - 1);
          ++failures;
        }
        expect = n + 1;
      }
    } else if (fs::exists(a, ec)) {
      // A file named directly may have any name; the key 0 is a placeholder and no gap check
      // applies.
      files[0] = a;
    } else {
      std::fprintf(stderr, "%s: no such file or folder\n", a.c_str());
      ++failures;
      continue;
    }
    for (auto& [n, p] : files) {
      auto res = tf::LoadLevelFile(p.string());
      if (!res.ok()) {
        for (auto& e : res.errors) std::fprintf(stderr, "%s\n", e.c_str());
        ++failures;
        continue;
      }
      ++passed;
      if (verbose) Summary(*res.level);
    }
  }
  // Only paths are counted, so -v alone also ends here.
  if (args == 0) {
    std::fputs("usage: levelcheck [-v] FILE_OR_DIR...\n", stderr);
    return 2;
  }
  std::printf("levelcheck: %d passed, %d failed\n", passed, failures);
  // Gaps, misnamed files and missing paths count as failures too, so the number can exceed that of
  // the files that failed to load.
  return failures ? 1 : 0;
}
