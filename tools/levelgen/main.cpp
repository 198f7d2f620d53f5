// levelgen: candidate levels from a recipe and a seed, tuned by the bots for their place on
// the level curve.
//   levelgen generate --recipe FILE --seed S [--level N] [--tune] [--out FILE]
//   levelgen campaign --levels A-B [--dir DIR] [--attempts K]
//   levelgen retune --levels A-B [--dir DIR]
// generate makes one level (printed, or written to FILE); with --tune its step limit and stars
// are set for the place of level N. campaign makes levels A..B from the built-in curriculum,
// trying further seeds until one fits its place, and writes DIR/N.json; a level already in DIR
// is replaced by one made in its manner (its tutorial pages kept). retune sets the step
// limit and stars of existing level files in place. DIR is the source tree's assets/Levels
// unless given. Every run takes --jobs N, --games N (casual
// tuning games; the strong bot plays 40 %) and --asset-dir DIR.
// Exit status 0 when every level was made (and fits), 1 when one does not, 2 for bad arguments.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "curriculum.h"
#include "engine/core/log.h"
#include "game/autoplay/batch.h"
#include "game/build_paths.h"
#include "game/autoplay/level_generator.h"

namespace fs = std::filesystem;
using namespace tf;
using namespace tf::levelgen;

namespace {

const char* kUsage =
    "usage: levelgen generate --recipe FILE --seed S [--level N] [--tune] [--out FILE]\n"
    "       levelgen campaign --levels A-B [--dir DIR] [--attempts K]\n"
    "       levelgen retune --levels A-B [--dir DIR]\n"
    "  every command also takes --jobs N, --games N and --asset-dir DIR\n";

// The whole string has to be a number: "12x" stops short of the end and fails, and so do an empty
// string, a leading plus and a value too big for int. A minus sign is accepted, so callers check
// the range themselves.
bool Number(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Dumping through the JSON library adds the quotes and escapes whatever the text holds, so
// descriptions with quotes or line breaks stay valid. It throws on text that is not valid UTF-8.
std::string Quote(const std::string& s) { return nlohmann::json(s).dump(); }

// One board cell as the level file spells it, with only the parts that are set: a wan tile of
// number 3, special and locked twice, becomes wan_3*!2. An empty cell is a dot.
std::string Token(const MahjongContent& m) {
  if (m.type == MahjongTypes::none) return ".";
  std::string s = KindName(m.type);
  if (m.number != 0) s += "_" + std::to_string(m.number);
  if (m.isSpecial) s += "*";
  if (m.lockedLevel) s += "!" + std::to_string(m.lockedLevel);
  return s;
}

// The level file as the hand-made ones are written: one line per board row, bottom row first.
std::string FormatLevel(const Level& L) {
  std::ostringstream o;
  // Writes one board-sized array; the cell callback gives the unquoted text for a row and column.
  // The closing bracket carries a comma, so another key has to follow each grid.
  auto grid = [&](const char* key, auto cell) {
    o << "  \"" << key << "\": [\n";
    for (int r = 0; r < L.row; ++r) {
      o << "    ";
      // The line breaks are for the reader only: the array is flat, so a comma follows each cell,
      // also at the end of a row, except the last cell of the last row.
      for (int c = 0; c < L.col; ++c) o << Quote(cell(r, c)) << (r == L.row - 1 && c == L.col - 1 ? "" : ", ");
      o << "\n";
    }
    o << "  ],\n";
  };
  o << "{\n  \"stepLimit\": " << L.stepLimit << ",\n  \"row\": " << L.row << ",\n  \"col\": " << L.col << ",\n";
  grid("mahjongs", [&](int r, int c) { return Token(L.At(r, c)); });
  grid("fixLayer", [&](int r, int c) { return std::string(L.FixAt(r, c).type == FixTargetType::Bubble ? "bubble" : "."); });
  // A suit that is off writes neither its flag nor its range. Both lines end in a comma, which
  // works because the targets come after the suits.
  auto suit = [&](const char* name, bool on, const std::vector<int>& range) {
    if (on) o << "  \"" << name << "\": true,\n  \"" << name << "NumberRange\": [" << range[0] << ", " << range[1] << "],\n";
  };
  suit("feng", L.feng, L.fengNumberRange);
  suit("wan", L.wan, L.wanNumberRange);
  suit("tong", L.tong, L.tongNumberRange);
  suit("tiao", L.tiao, L.tiaoNumberRange);
  // Indexed by the numeric value of the target type, so the order here must stay that of the
  // TargetType enum.
  static const char* kTargetTypes[] = {"Destroy", "DestroySpecial", "Collect"};
  o << "  \"targets\": [\n";
  for (size_t i = 0; i < L.targets.size(); ++i) {
    const TargetContent& t = L.targets[i];
    o << "    {\"type\": " << Quote(KindName(t.type)) << ", \"number\": " << t.number << ", \"targetType\": "
      << Quote(kTargetTypes[(int)t.targetType]) << ", \"targetCount\": " << t.targetCount << "}"
      << (i + 1 < L.targets.size() ? "," : "") << "\n";
  }
  o << "  ],\n  \"starScores\": [";
  for (size_t i = 0; i < L.starScores.size(); ++i) o << (i ? ", " : "") << L.starScores[i];
  // No comma here, since the star scores may be the last key. The tutorial block opens with its
  // own comma when there is one.
  o << "]";
  if (!L.guideContents.empty()) {
    o << ",\n  \"guideContents\": [\n";
    for (size_t i = 0; i < L.guideContents.size(); ++i) {
      const GuideContent& g = L.guideContents[i];
      o << "    {\"rowPointer\": " << g.rowPointer << ", \"colPointer\": " << g.colPointer << ", \"highlightPos\": [";
      // Positions are cut to whole numbers on the way out, as they name board cells.
      for (size_t k = 0; k < g.highlightPos.size(); ++k)
        o << (k ? ", " : "") << "[" << (int)g.highlightPos[k].x << ", " << (int)g.highlightPos[k].y << "]";
      o << "], \"description\": " << Quote(g.description) << "}" << (i + 1 < L.guideContents.size() ? "," : "") << "\n";
    }
    o << "  ]";
  }
  o << "\n}\n";
  return o.str();
}

// Replaces the whole file. If it cannot be opened the stream is already in its failed state, the
// insertion does nothing, and the result is false.
bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::trunc);
  f << text;
  return (bool)f;
}

// A recipe from JSON; every field is optional, unknown ones are refused.
bool ReadRecipe(const std::string& path, Recipe& r, std::string& error) {
  std::ifstream f(path);
  if (!f) {
    error = path + ": cannot be read";
    return false;
  }
  // Exceptions are turned off, so malformed text gives a discarded value instead of a throw. That
  // is not an object either, and the test below reports both cases.
  nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
  if (!j.is_object()) {
    error = path + ": not a JSON object";
    return false;
  }
  // Ties a JSON key to the recipe member it fills, so one range check serves all the plain number
  // fields. A new number field needs only a new row in the table.
  struct Field {
    const char* name;
    int* value;
  };
  const Field ints[] = {{"rows", &r.rows},         {"cols", &r.cols},       {"height", &r.height},
                        {"jitter", &r.jitter},     {"destroyGoals", &r.destroyGoals}, {"destroyCount", &r.destroyCount}, {"goalShare", &r.goalShare},
                        {"gold", &r.gold},         {"lock1", &r.lock1},     {"lock2", &r.lock2},
                        {"bubbles", &r.bubbles},   {"balloons", &r.balloons}, {"chests", &r.chests},
                        {"toys", &r.toys},         {"appleTrees", &r.appleTrees}, {"apples", &r.apples},
                        {"lockedItems", &r.lockedItems}};
  // Values go straight into the caller's recipe as they are read. Keys that are absent leave what
  // the recipe already held, and after an error it may be half filled, so it must not be used
  // then.
  for (auto& [key, v] : j.items()) {
    if (key == "suits") {
      if (!v.is_array() || v.empty()) {
        error = path + ": suits: a list of {\"kind\", \"low\", \"high\"}";
        return false;
      }
      // A list in the file replaces the suits the recipe came with; it does not add to them.
      r.suits.clear();
      for (const auto& s : v) {
        auto kind = s.is_object() && s.contains("kind") && s["kind"].is_string() ? KindFromName(s["kind"].get<std::string>())
                                                                                 : std::nullopt;
        // The order of the tests matters: an entry that is not an object has no kind and stops
        // here before value() is called, which would throw on it. The defaults are passed as JSON
        // so that a missing low or high passes the same whole-number test as a given one.
        if (!kind || !IsSuit(*kind) || !s.value("low", nlohmann::json(1)).is_number_integer() ||
            !s.value("high", nlohmann::json(9)).is_number_integer()) {
          error = path + ": suits: each needs a suit kind (wan, tong, tiao, feng) and whole-number low and high";
          return false;
        }
        r.suits.push_back({*kind, s.value("low", 1), s.value("high", 9)});
      }
      continue;
    }
    const Field* field = nullptr;
    for (const Field& fd : ints)
      if (key == fd.name) field = &fd;
    if (!field) {
      error = path + ": " + key + ": unknown field";
      return false;
    }
    // The type is tested first because get<int> throws on a string or a list. Both ends of the
    // range, 0 and 200, are allowed.
    if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 200) {
      error = path + ": " + key + ": must be a whole number 0..200";
      return false;
    }
    *field->value = v.get<int>();
  }
  return true;
}

// The starting values double as "not given": seed -1, level 0 and first 0 all lie outside what the
// argument checks accept, and main tests them to see whether a command has what it needs.
struct Options {
  std::string command, recipe, out, dir, assetDir = tf::build::AssetDir();
  int seed = -1, level = 0, first = 0, last = 0, attempts = 10;
  bool tune = false;
  TuneOptions tuning;
};

// One line of tuning results for the console. Win rates are held as fractions, so 0.62 prints as
// 62 %, and a star score that is absent prints as 0.
std::string Describe(const Tuning& t) {
  char b[220];
  std::snprintf(b, sizeof b, "steps %d, stars %d/%d/%d, casual %.0f %%, strong %.0f %%, casual wins in %.1f steps",
                t.stepLimit, t.starScores.size() > 0 ? t.starScores[0] : 0, t.starScores.size() > 1 ? t.starScores[1] : 0,
                t.starScores.size() > 2 ? t.starScores[2] : 0, t.casual * 100, t.strong * 100, t.winSteps);
  std::string s = b;
  // The buffer can be used again because its first text has already been copied into the string.
  if (t.bothModes) {
    std::snprintf(b, sizeof b, "; Mahjong mode casual %.0f %%, strong %.0f %%", t.mahjongCasual * 100, t.mahjongStrong * 100);
    s += b;
  }
  return s;
}

// Makes a single level. Unusable input or output gives 2, while a seed that yields no level or a
// level that does not fit gives 1.
int Generate(const Options& o) {
  Recipe recipe;
  std::string error;
  if (!ReadRecipe(o.recipe, recipe, error)) {
    std::fprintf(stderr, "levelgen: %s\n", error.c_str());
    return 2;
  }
  // The qualified name picks the library's generator rather than this command of the same name.
  // The level number serves as the level's name when there is one.
  Generated g = levelgen::Generate(recipe, (uint32_t)o.seed, o.level ? std::to_string(o.level) : "generated");
  if (!g.level) {
    std::fprintf(stderr, "levelgen: seed %d: %s\n", o.seed, g.error.c_str());
    return 1;
  }
  int status = 0;
  if (o.tune) {
    TuneOptions to = o.tuning;
    to.place = o.level;
    // Without --level the number is 0, so the role is taken from level 1 while the place handed to
    // the tuner stays 0.
    Tuning t = Tune(*g.level, balance::RoleOf(std::max(o.level, 1)), to, error);
    if (!error.empty()) {
      std::fprintf(stderr, "levelgen: %s\n", error.c_str());
      return 2;
    }
    if (t.fits) {
      g.level->stepLimit = t.stepLimit;
      g.level->starScores = t.starScores;
      std::fprintf(stderr, "levelgen: fits: %s\n", Describe(t).c_str());
    } else {
      // A level that does not fit is still written below, with the step limit and stars the
      // generator gave it; only the exit status tells. Messages go to stderr so that the printed
      // level on stdout stays plain JSON.
      std::fprintf(stderr, "levelgen: does not fit: %s\n", t.why.c_str());
      status = 1;
    }
  }
  std::string text = FormatLevel(*g.level);
  if (o.out.empty()) std::fputs(text.c_str(), stdout);
  else if (!WriteFile(o.out, text)) {
    std::fprintf(stderr, "levelgen: cannot write %s\n", o.out.c_str());
    return 2;
  }
  return status;
}

// Works through the levels one by one. A level where nothing fits is counted and the run goes on,
// but a file or tuner error ends it at once, and levels written before that stay.
int Campaign(const Options& o) {
  int missing = 0;
  for (int n = o.first; n <= o.last; ++n) {
    Recipe recipe = CurriculumRecipe(n);
    // A level already there is remade in its own manner, and keeps its tutorial pages.
    std::vector<GuideContent> guides;
    std::string path = (fs::path(o.dir) / (std::to_string(n) + ".json")).string();
    if (fs::exists(path)) {
      // An existing file that does not load stops the run instead of being written over.
      auto old = LoadLevelFile(path);
      if (!old.ok()) {
        for (const auto& e : old.errors) std::fprintf(stderr, "levelgen: %s\n", e.c_str());
        return 2;
      }
      recipe = RecipeLike(*old.level);
      guides = old.level->guideContents;
      // The old pointers point into the old layout.
      for (GuideContent& g : guides) {
        // Only the text of a page is still true on a new layout, so the pointers go to -1 and the
        // highlights are emptied.
        g.rowPointer = g.colPointer = -1;
        g.highlightPos.clear();
      }
    } else if (std::string guide = CurriculumGuide(n); !guide.empty()) {
      guides.push_back({-1, -1, {}, guide});
    }
    bool made = false;
    std::string notes;
    // The recipe is carried from one attempt to the next, so the adjustments below add up over the
    // attempts until a level fits.
    for (int attempt = 0; attempt < o.attempts && !made; ++attempt) {
      // Seeds follow from the level and the attempt, so a run can be repeated: level 46 uses
      // 46000, 46001 and so on. Neighbouring levels share no seed up to 1000 attempts.
      uint32_t seed = (uint32_t)n * 1000u + (uint32_t)attempt;
      // Half the attempts gone: the collect goals go, the destroy goals and obstacles stay.
      if (attempt == o.attempts / 2 && !fs::exists(path)) {
        // Happens once, at attempt 5 of 10, and only for a level that has no file yet. With the
        // collect goals gone, the next line makes sure that at least one destroy goal is left to
        // play for.
        recipe.gold = recipe.bubbles = recipe.balloons = recipe.chests = recipe.toys = recipe.appleTrees = recipe.apples = 0;
        recipe.destroyGoals = std::max(recipe.destroyGoals, 1);
      }
      Generated g = levelgen::Generate(recipe, seed, std::to_string(n));
      // The height drops after odd attempts only, so when layouts keep failing each height is
      // tried with two seeds before the stacks get lower, down to 2.
      if (!g.level) {
        notes += " [" + std::to_string(seed) + ": " + g.error + "]";
        // A recipe that cannot be laid out asks for less.
        recipe.height = std::max(2, recipe.height - (attempt % 2));
        continue;
      }
      std::string error;
      TuneOptions to = o.tuning;
      to.place = n;
      Tuning t = Tune(*g.level, balance::RoleOf(n), to, error);
      if (!error.empty()) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 2;
      }
      if (!t.fits) {
        notes += " [" + std::to_string(seed) + ": " + t.why + "]";
        // Too hard: lighter goals and lower stacks; too easy: heavier goals.
        if (t.why.rfind("too hard", 0) == 0) {
          // Takes a fifth off, rounding down, so even small numbers move: 10, 8, 6, 4, 3, 2. A
          // value at or below its floor is left alone, which keeps a mechanic the recipe does not
          // use at 0.
          auto lighter = [](int& v, int least) {
            if (v > least) v = std::max(least, v * 4 / 5);
          };
          lighter(recipe.destroyCount, 2);
          // Items stop at 1, so a goal of the recipe gets smaller but does not vanish. The locks
          // below have no goal and may go down to 0.
          for (int* v : {&recipe.apples, &recipe.gold, &recipe.bubbles, &recipe.balloons, &recipe.chests, &recipe.toys})
            lighter(*v, 1);
          lighter(recipe.lock1, 0);
          lighter(recipe.lock2, 0);
          if (attempt % 2) recipe.height = std::max(2, recipe.height - 1);
        } else if (t.why.rfind("too easy", 0) == 0) {
          // The extra 1 makes small counts grow too, where the division alone would leave them: 1
          // becomes 2, 4 becomes 6, 8 becomes 11.
          recipe.destroyCount = recipe.destroyCount * 5 / 4 + 1;
          recipe.apples = recipe.apples * 5 / 4 + 1;
        }
        continue;
      }
      // The tuner's findings are put into the level only now, and the file is written only for a
      // level that fits. When no attempt fits, an old file keeps its contents.
      g.level->stepLimit = t.stepLimit;
      g.level->starScores = t.starScores;
      g.level->guideContents = guides;
      if (!WriteFile(path, FormatLevel(*g.level))) {
        std::fprintf(stderr, "levelgen: cannot write %s\n", path.c_str());
        return 2;
      }
      std::printf("level %d: seed %u, %s\n", n, seed, Describe(t).c_str());
      made = true;
    }
    if (!made) {
      // The notes hold each failed seed with its reason, in the order tried.
      std::printf("level %d: nothing fits after %d attempts:%s\n", n, o.attempts, notes.c_str());
      ++missing;
    }
    // Shows each level's result as soon as it is known, also when the output goes to a file or a
    // pipe, where it would otherwise wait in the buffer.
    std::fflush(stdout);
  }
  return missing ? 1 : 0;
}

// The step limit and the stars change, and the goals' counts when the steps alone cannot place
// the level (too hard even with every step, or won too quickly); the rest of a hand-made file
// stays as it was written.
int Retune(const Options& o) {
  int misfits = 0;
  for (int n = o.first; n <= o.last; ++n) {
    std::string path = (fs::path(o.dir) / (std::to_string(n) + ".json")).string();
    auto res = LoadLevelFile(path);
    if (!res.ok()) {
      for (const auto& e : res.errors) std::fprintf(stderr, "levelgen: %s\n", e.c_str());
      return 2;
    }
    // The rounds change this copy. The file is touched only after a fit, so a level that cannot be
    // placed keeps its old goals.
    Level level = *res.level;
    std::string before, after;
    for (const auto& g : level.targets) before += (before.empty() ? "" : "/") + std::to_string(g.targetCount);
    const std::vector<int> fengBefore = level.fengNumberRange;
    Tuning t;
    // Each round tunes the level, and when it does not fit, shifts the goals or the feng range for
    // the next round to judge. A change made in the sixth round is not tuned again, and the level
    // counts as a misfit.
    for (int round = 0; round < 6; ++round) {
      std::string error;
      TuneOptions to = o.tuning;
      to.place = n;
      t = Tune(level, balance::RoleOf(n), to, error);
      if (!error.empty()) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 2;
      }
      if (t.fits) break;
      bool changed = false;
      for (auto& g : level.targets) {
        int was = g.targetCount;
        // Too hard takes a quarter off, 10 to 7, and stops at 1; too easy adds a quarter, 20 to
        // 25, but at least 1, so 2 becomes 3. When no count moves, another round would change
        // nothing and the loop ends.
        if (t.why.rfind("too hard", 0) == 0) g.targetCount = std::max(1, std::min(g.targetCount - 1, g.targetCount * 3 / 4));
        else if (t.why.rfind("too easy", 0) == 0) g.targetCount += std::max(1, g.targetCount / 4);
        changed |= g.targetCount != was;
      }
      // Mahjong mode loses the feng runs: with fewer feng numbers falling there are fewer of
      // them to lose. The end no goal asks for goes.
      std::vector<int>& feng = level.fengNumberRange;
      // A range is narrowed only while it spans three numbers or more, so at least two are left.
      // It is a reference into the level, so the next round tunes with the new range.
      if (t.why.rfind("modes differ", 0) == 0 && level.feng && feng.size() == 2 && feng[1] - feng[0] >= 2) {
        // With a range of 1 to 4, a goal for feng 4 keeps the high end and gives 2 to 4; without
        // one the range becomes 1 to 3.
        bool highWanted = std::any_of(level.targets.begin(), level.targets.end(), [&](const TargetContent& g) {
          return g.type == MahjongTypes::feng && g.targetType != TargetType::Collect && g.number == feng[1];
        });
        (highWanted ? ++feng[0] : --feng[1]);
        changed = true;
      }
      // Never more than the board holds of an item.
      if (!changed || !ValidateLevel(level, path).empty()) break;
    }
    for (const auto& g : level.targets) after += (after.empty() ? "" : "/") + std::to_string(g.targetCount);
    if (!t.fits) {
      std::printf("level %d: does not fit: %s\n", n, t.why.c_str());
      ++misfits;
      continue;
    }
    // The file's text is read again and patched, not formatted anew from the level, because that
    // would lose its own layout.
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    text = std::regex_replace(text, std::regex("\"stepLimit\":\\s*\\d+"), "\"stepLimit\": " + std::to_string(t.stepLimit));
    // The pattern runs to the first closing bracket, so a list spread over several lines is
    // matched too. A tuning that fits must bring three star scores, as they are indexed directly.
    text = std::regex_replace(text, std::regex("\"starScores\":\\s*\\[[^\\]]*\\]"),
                              "\"starScores\": [" + std::to_string(t.starScores[0]) + ", " + std::to_string(t.starScores[1]) +
                                  ", " + std::to_string(t.starScores[2]) + "]");
    if (level.feng && level.fengNumberRange.size() == 2)
      text = std::regex_replace(text, std::regex("\"fengNumberRange\":\\s*\\[[^\\]]*\\]"),
                                "\"fengNumberRange\": [" + std::to_string(level.fengNumberRange[0]) + ", " +
                                    std::to_string(level.fengNumberRange[1]) + "]");
    // The goals' counts, in the order the file lists them.
    std::regex count("\"targetCount\":\\s*\\d+");
    std::string rebuilt;
    auto it = std::sregex_iterator(text.begin(), text.end(), count);
    size_t last = 0, k = 0;
    // The first count found belongs to the first target, and so on. The iterator points into the
    // text, which must not change while it runs, so the result is built in a second string.
    for (; it != std::sregex_iterator() && k < level.targets.size(); ++it, ++k) {
      rebuilt += text.substr(last, (size_t)it->position() - last);
      rebuilt += "\"targetCount\": " + std::to_string(level.targets[k].targetCount);
      last = (size_t)(it->position() + it->length());
    }
    // Adds what follows the last replaced count; with no match at all this is the whole text.
    text = rebuilt + text.substr(last);
    if (!WriteFile(path, text)) {
      std::fprintf(stderr, "levelgen: cannot write %s\n", path.c_str());
      return 2;
    }
    std::string fengNote;
    if (level.fengNumberRange != fengBefore)
      fengNote = ", feng " + std::to_string(fengBefore[0]) + "-" + std::to_string(fengBefore[1]) + " -> " +
                 std::to_string(level.fengNumberRange[0]) + "-" + std::to_string(level.fengNumberRange[1]);
    // The goals string built inside the call lives until the call ends, so its pointer is good for
    // the print.
    std::printf("level %d: %s%s%s\n", n, Describe(t).c_str(), before == after ? "" : (", goals " + before + " -> " + after).c_str(),
                fengNote.c_str());
    std::fflush(stdout);
  }
  return misfits ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  // Set before the arguments are read, so that --jobs can override it.
  o.tuning.jobs = autoplay::AvailableCores();
  std::vector<std::string> args(argv + 1, argv + argc);
  // Asking for help prints to stdout and succeeds; giving no arguments prints the same text to
  // stderr and counts as a bad call.
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    std::fputs(kUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  o.command = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    // Takes the next argument as the option's value and moves the index past it. It fails when
    // there is none or when it is empty.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return !v.empty();
    };
    std::string v;
    // Stays bound to the option itself after the index has moved on, so the error below names the
    // option and not its value.
    const std::string& a = args[i];
    if (a == "--tune") { o.tune = true; continue; }
    if (a == "--recipe" && value(v)) { o.recipe = v; continue; }
    if (a == "--out" && value(v)) { o.out = v; continue; }
    if (a == "--dir" && value(v)) { o.dir = v; continue; }
    if (a == "--asset-dir" && value(v)) { o.assetDir = v; continue; }
    // An option is done only when its value parses and is in range. If not, none of the later
    // tests match its name, and it falls through to the bad argument message.
    if (a == "--seed" && value(v) && Number(v, o.seed) && o.seed >= 0) continue;
    if (a == "--level" && value(v) && Number(v, o.level) && o.level >= 1) continue;
    if (a == "--attempts" && value(v) && Number(v, o.attempts) && o.attempts >= 1) continue;
    if (a == "--jobs" && value(v) && Number(v, o.tuning.jobs) && o.tuning.jobs >= 1) continue;
    if (a == "--games" && value(v) && Number(v, o.tuning.casualGames) && o.tuning.casualGames >= 10) {
      // Two fifths of the casual games, with a floor of 10: 100 gives 40, while 20 would give 8
      // and is raised to 10.
      o.tuning.strongGames = std::max(10, o.tuning.casualGames * 2 / 5);
      continue;
    }
    if (a == "--levels" && value(v)) {
      // Both ends are needed even for one level: 46-46 works, 46 alone is refused, and so is a
      // range that runs backwards.
      auto dash = v.find('-');
      if (dash != std::string::npos && Number(v.substr(0, dash), o.first) && Number(v.substr(dash + 1), o.last) &&
          o.first >= 1 && o.last >= o.first)
        continue;
    }
    std::fprintf(stderr, "levelgen: bad argument '%s'\n%s", a.c_str(), kUsage);
    return 2;
  }
  // Done after the loop so that --asset-dir counts wherever it stands among the arguments.
  o.tuning.assetDir = o.assetDir;
  // The shipped levels are written where they are kept, not into the build's copy.
  if (o.dir.empty()) o.dir = std::string(tf::build::SourceDir()) + "/assets/Levels";
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  if (o.command == "generate" && !o.recipe.empty() && o.seed >= 0) return Generate(o);
  if ((o.command == "campaign" || o.command == "retune") && o.first >= 1) {
    // With an error code the folder test returns false on trouble instead of throwing.
    std::error_code ec;
    if (!fs::is_directory(o.dir, ec)) {
      std::fprintf(stderr, "levelgen: %s is not a folder\n", o.dir.c_str());
      return 2;
    }
    return o.command == "campaign" ? Campaign(o) : Retune(o);
  }
  std::fprintf(stderr, "levelgen: '%s' needs %s\n%s", o.command.c_str(),
               o.command == "generate" ? "--recipe and --seed" : "--levels", kUsage);
  return 2;
}
