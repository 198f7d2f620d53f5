/*
 * Checks level files at three depths. The parser tests feed it small JSON levels, sound or broken
 * in one place, and compare the parsed level or the error text, which has the form file, field,
 * rule. The shipped-level tests load the real assets, check numbering and limits, and replay
 * tutorial drops on a rules grid, so a level edit that spoils a tutorial fails here. The last test
 * runs the separate checker program on real and made-up folders and reads its exit status and
 * output. Shipped files are found by counting up from 1 until a number is absent.
 */
#include "game/board/level.h"
#include "game/board/grid_rules.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tf {
namespace {

using nlohmann::json;

// A small valid level to break one rule at a time.
json Valid() {
  json cells = json::array();
  for (int i = 0; i < 9; ++i) cells.push_back(".");
  // The three filled cells show the short forms: a plain tile, a star for gold, and an exclamation
  // mark with a lock level. They differ in suit, so the layout does not start with a match.
  cells[0] = "wan_1";
  cells[1] = "tong_2*";
  cells[2] = "tiao_3!2";
  return {{"row", 3}, {"col", 3}, {"stepLimit", 20}, {"mahjongs", cells}, {"starScores", {100, 200, 300}},
          {"wan", true}, {"wanNumberRange", {1, 4}}};
}

TEST(LevelParse, ReadsFieldsAndFillsDefaults) {
  auto res = ParseLevel(Valid(), "Levels/1.json");
  // An assertion rather than an expectation, because the level is dereferenced next and the
  // failure message reads the first error, which exists just when parsing failed.
  ASSERT_TRUE(res.ok()) << res.errors[0];
  const Level& L = *res.level;
  EXPECT_EQ(L.At(0, 0), (MahjongContent{MahjongTypes::wan, 1}));
  EXPECT_TRUE(L.At(0, 1).isSpecial);
  EXPECT_EQ(L.At(0, 2).lockedLevel, 2);
  EXPECT_EQ(L.At(2, 2).type, MahjongTypes::none);
  EXPECT_EQ(L.fixLayer.size(), 9u);  // absent: one empty cell per board cell
  // The range defaults to 1 to 9 even for a suit that is switched off; the range alone does not
  // enable it.
  EXPECT_EQ(L.tongNumberRange, (std::vector<int>{1, 9}));
  EXPECT_FALSE(L.tong);

  // A file with only the required fields gets the 10 x 10 board of the defaults.
  auto bare = ParseLevel({{"starScores", {1, 2, 3}}, {"feng", true}}, "bare");
  ASSERT_TRUE(bare.ok()) << bare.errors[0];
  EXPECT_EQ(bare.level->row, 10);
  EXPECT_EQ(bare.level->mahjongs.size(), 100u);

  // The object form of a cell, and enums by number, mean the same as the short form.
  json obj = Valid();
  // Kind number 2 stands for tong, so this object must parse to the same content as the short form
  // "tong_2*" in the same cell.
  obj["mahjongs"][1] = {{"type", 2}, {"number", 2}, {"isSpecial", true}};
  auto res2 = ParseLevel(obj, "obj");
  ASSERT_TRUE(res2.ok());
  EXPECT_EQ(res2.level->At(0, 1), L.At(0, 1));

  // What LevelToJson writes reads back the same, a locked bubble included.
  Level locked = L;
  // On the three-wide board, entries 4 and 5 are cells (1, 1) and (1, 2). One bubble is locked and
  // one is not, so the writer has to keep the lock level and not just the kind.
  locked.fixLayer[4] = {FixTargetType::Bubble, 2};
  locked.fixLayer[5] = {FixTargetType::Bubble, 0};
  // So do cells the short form cannot say: flags, a number on an empty cell ("none_1" reads
  // as one), an item number of three digits.
  locked.mahjongs[3] = {MahjongTypes::none, 1};
  locked.mahjongs[4] = {MahjongTypes::wan, 2, true, true};
  locked.mahjongs[5] = {MahjongTypes::balloon, 100};
  // The queue goes through the same round trip, with one flagged and one plain tile, because it is
  // written separately from the layout.
  locked.preItems = {{MahjongTypes::tiao, 4, false, true}, {MahjongTypes::tiao, 5}};
  auto back = ParseLevel(LevelToJson(locked), "round-trip");
  ASSERT_TRUE(back.ok()) << back.errors[0];
  EXPECT_EQ(back.level->mahjongs, locked.mahjongs);
  EXPECT_EQ(back.level->fixLayer, locked.fixLayer);
  EXPECT_EQ(back.level->preItems, locked.preItems);
  EXPECT_EQ(LevelToJson(L)["mahjongs"][1], "tong_2*") << "plain cells keep their short form";
}

// One way to break a valid level. breakIt edits a fresh copy, field must match the error's field
// name exactly, and rule may be any part of the message after it.
struct BadCase {
  const char* what;
  std::function<void(json&)> breakIt;
  const char* field;
  const char* rule;
};

TEST(LevelParse, RefusesBrokenFilesNamingFileFieldAndRule) {
  // Some cases rest on what Valid holds. Its wan_1 is plain, so a target for a gold wan_1 finds 0.
  // Only wan is enabled, so tong_7 cannot fall. For the group, cells 0, 1 and 3 become wan_1, that
  // is (0, 0), (0, 1) and (1, 0), which touch. The one-row board also gets a three-cell layout, so
  // that its size agrees with 1 x 3 and the row limit is what is broken.
  const BadCase cases[] = {
      {"layout size", [](json& j) { j["mahjongs"].erase(0); }, "mahjongs", "needs row x col = 9 entries, has 8"},
      {"fixed layer size", [](json& j) { j["fixLayer"] = json::array({"bubble"}); }, "fixLayer", "has 1"},
      {"two star scores", [](json& j) { j["starScores"] = {100, 200}; }, "starScores", "at least 3"},
      {"falling star scores", [](json& j) { j["starScores"] = {100, 300, 200}; }, "starScores", "must rise"},
      {"no star scores", [](json& j) { j.erase("starScores"); }, "starScores", "at least 3"},
      {"nothing can fall", [](json& j) { j["wan"] = false; }, "wan/tong/tiao/feng", "no suit is enabled"},
      {"range order", [](json& j) { j["wanNumberRange"] = {5, 2}; }, "wanNumberRange", "lowest comes first"},
      {"range size", [](json& j) { j["tiaoNumberRange"] = {1}; }, "tiaoNumberRange", "needs 2 numbers"},
      {"number range", [](json& j) { j["mahjongs"][3] = "wan_12"; }, "mahjongs[3] (row 1, col 0)", "number must be 1..9"},
      {"lock range", [](json& j) { j["mahjongs"][0] = "wan_1!3"; }, "mahjongs[0] (row 0, col 0)", "lockedLevel must be 0..2"},
      {"locked toy", [](json& j) { j["mahjongs"][0] = "toy!1"; }, "mahjongs[0] (row 0, col 0)", "toys cannot be locked"},
      {"unknown kind", [](json& j) { j["mahjongs"][0] = "dragon_1"; }, "mahjongs[0] (row 0, col 0)", "unknown kind"},
      {"misspelt field", [](json& j) { j["stepLimt"] = 3; }, "stepLimt", "unknown field"},
      {"wrong type", [](json& j) { j["row"] = "ten"; }, "row", "must be a whole number"},
      {"board too small", [](json& j) { j["row"] = 1; j["mahjongs"] = json::array({".", ".", "."}); }, "row", "must be 3..14"},
      {"gold never there", [](json& j) { j["targets"] = {{{"type", "wan"}, {"number", 1}, {"targetType", "DestroySpecial"}, {"targetCount", 1}}}; },
       "targets[0]", "needs 1 gold wan_1 in the layout, there are 0"},
      {"kind never falls", [](json& j) { j["targets"] = {{{"type", "tong"}, {"number", 7}, {"targetType", 0}, {"targetCount", 5}}}; },
       "targets[0]", "tong_7 never falls"},
      {"too few items", [](json& j) { j["targets"] = {{{"type", "balloon"}, {"targetType", "Collect"}, {"targetCount", 2}}}; },
       "targets[0]", "needs 2 balloon on the board, there are 0"},
      {"queued item", [](json& j) { j["preItem"] = true; j["preItems"] = {"chest"}; }, "preItems[0]", "must be a suit tile"},
      {"starts with a group", [](json& j) { j["mahjongs"][1] = "wan_1"; j["mahjongs"][3] = "wan_1"; }, "mahjongs[0] (row 0, col 0)", "starts with a group of 3"},
      {"starts with a run", [](json& j) { j["mahjongs"] = {"tiao_3", "tiao_4", "tiao_5", ".", ".", ".", ".", ".", "."}; }, "mahjongs[0] (row 0, col 0)", "starts with a run of three"},
      {"guide outside", [](json& j) { j["guideContents"] = {{{"rowPointer", 5}}}; }, "guideContents[0].rowPointer", "board row"},
  };
  for (const BadCase& c : cases) {
    json j = Valid();
    // Every case starts with a complete nine-cell fixed layer; the case about its size then
    // replaces it with a single entry.
    if (!j.contains("fixLayer")) j["fixLayer"] = json::array({".", ".", ".", ".", ".", ".", ".", ".", "."});
    c.breakIt(j);
    auto res = ParseLevel(j, "Levels/7.json");
    EXPECT_FALSE(res.ok()) << c.what;
    // The closing colon makes the field match whole: an error about a longer name that starts the
    // same way does not count.
    std::string want = std::string("Levels/7.json: ") + c.field + ": ";
    bool found = false;
    // One break can raise several errors, so it is enough that one of them starts with the file
    // and field and contains the rule.
    for (auto& e : res.errors) found |= e.rfind(want, 0) == 0 && e.find(c.rule) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": got " << (res.errors.empty() ? "(no error)" : res.errors[0]);
  }
}

// With wan off no suit is enabled, which the table above shows to be an error by itself. Switching
// the opening sequence on with three tiles makes the same level acceptable.
TEST(LevelParse, OpeningSequenceAloneIsEnough) {
  json j = Valid();
  j["wan"] = false;
  j["preItem"] = true;
  j["preItems"] = {"wan_1", "wan_2", "wan_3"};
  auto res = ParseLevel(j, "pre");
  ASSERT_TRUE(res.ok()) << res.errors[0];
  EXPECT_EQ(res.level->preItems.size(), 3u);
}

TEST(LevelParse, BrokenTextAndMissingFileAreErrorsNotCrashes) {
  auto res = ParseLevelText("{\"row\": 3,", "Levels/9.json");
  ASSERT_FALSE(res.ok());
  // rfind with position 0 tests whether the message starts with this text; the rest is left free
  // because it comes from the JSON parser.
  EXPECT_EQ(res.errors[0].rfind("Levels/9.json: (file): not valid JSON", 0), 0u) << res.errors[0];
  // This is well-formed JSON, but an array and not an object, so it must be refused by a check
  // after parsing.
  EXPECT_FALSE(ParseLevelText("[1, 2]", "x").ok());
  auto missing = LoadLevelFile("/nonexistent/Levels/3.json");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.errors[0].find("cannot be read"), std::string::npos);
}

// Files a hostile tester made: each is refused with a short error naming the field; none
// crashes, and no number wraps into a value the game would play.
TEST(LevelParse, HostileFilesAreRefusedWithShortErrors) {
  // One stack frame per bracket could exhaust the stack at this depth, both while parsing and
  // while handling the value afterwards. The depth is part of the test.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string longCell(100000, 'x');
  // Here text is the whole file. Most of these files lack required fields as well, so extra errors
  // are expected and any one of them may be the match.
  struct Hostile { const char* what; std::string text; const char* field; const char* rule; };
  // The large numbers are chosen to look harmless once cut to 32 bits: 4294967297 would become 1,
  // 4294967305 would become 9, and 4294967298 a valid lock level of 2. The star score 4294967596
  // would become 300 and even rise properly after 200. 1e400 is too large for a double, so the
  // JSON parser itself refuses it.
  const Hostile cases[] = {
      {"deep nesting", R"({"row": )" + deep + "}", "row", "must be a whole number"},
      {"deep nesting in a cell", R"({"mahjongs": [)" + deep + "]}", "mahjongs[0] (row 0, col 0)", "must be a cell"},
      {"number overflow", R"({"row": 1e400})", "(file)", "not valid JSON"},
      {"step limit wraps", R"({"stepLimit": 4294967297})", "stepLimit", "outside the whole-number range"},
      {"row wraps", R"({"row": 4294967305})", "row", "outside the whole-number range"},
      {"below int", R"({"col": -4294967296})", "col", "outside the whole-number range"},
      {"kind wraps", R"({"targets": [{"type": 4294967297, "number": 1, "targetCount": 1}]})", "targets[0].type", "not one of 0..10"},
      {"target type wraps", R"({"targets": [{"type": "wan", "targetType": 4294967296}]})", "targets[0].targetType", "must be Destroy"},
      {"star score wraps", R"({"starScores": [100, 200, 4294967596]})", "starScores[2]", "outside the whole-number range"},
      {"lock wraps", R"({"fixLayer": [{"type": 1, "lockedLevel": 4294967298}]})", "fixLayer[0] (row 0, col 0).lockedLevel", "outside"},
      {"long cell", R"({"mahjongs": [")" + longCell + R"("]})", "mahjongs[0] (row 0, col 0)", "unknown kind in"},
      {"long key", R"({")" + longCell + R"(": 1})", "xxxxxxxx", "unknown field"},
  };
  for (const Hostile& c : cases) {
    auto res = ParseLevelText(c.text, "Levels/5.json");
    ASSERT_FALSE(res.ok()) << c.what;
    // No colon follows the field here, because the overlong key is expected to be cut short in the
    // message and just its first letters can be compared.
    std::string want = std::string("Levels/5.json: ") + c.field;
    bool found = false;
    for (auto& e : res.errors) {
      found |= e.rfind(want, 0) == 0 && e.find(c.rule) != std::string::npos;
      // The limit holds for each error of the file, not just the matching one, so a cell or key of
      // 100000 characters can never be quoted in full.
      EXPECT_LT(e.size(), 200u) << c.what << ": " << e.substr(0, 200);
    }
    EXPECT_TRUE(found) << c.what << ": got " << res.errors[0].substr(0, 200);
  }
}

TEST(ShippedLevels, EveryLevelFileIsValidAndNumberedWithoutGaps) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(TILEFALL_SOURCE_DIR) / "assets" / "Levels";
  // Counts files from 1 upward and stops at the first absent number. Comparing this with the
  // number of JSON files in the folder reveals a gap: with 1, 2 and 4 the count is 2 but there are
  // 3 files.
  int count = 0;
  while (fs::exists(dir / (std::to_string(count + 1) + ".json"))) ++count;
  EXPECT_GE(count, 40);
  int files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.path().extension() == ".json";
  EXPECT_EQ(files, count) << "level numbers have a gap";
  for (int n = 1; n <= count; ++n) {
    auto res = LoadLevelFile((dir / (std::to_string(n) + ".json")).string());
    EXPECT_TRUE(res.ok()) << (res.errors.empty() ? "" : res.errors[0]);
    // A refused file has no level to read, so the checks below are skipped and the loop goes on to
    // name other bad files.
    if (!res.ok()) continue;
    const Level& L = *res.level;
    // These limits are narrower than the parser's, which accepts the three-wide boards above and
    // levels without targets or a step limit. They apply to shipped levels alone.
    EXPECT_GE(L.col, 7) << n;
    EXPECT_LE(L.col, 10) << n;
    EXPECT_FALSE(L.targets.empty()) << n;
    EXPECT_GT(L.stepLimit, 0) << n;
  }
}

// A tutorial page's hand points where the guided tile lands, and a page that frames cells
// teaches a real match: its drop clears every framed piece. The guided tiles are the level's
// opening sequence, played on the level's own layout by the board's rules.
TEST(ShippedLevels, GuidedDropsLandOnTheirTargetAndClearWhatTheyFrame) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(TILEFALL_SOURCE_DIR) / "assets" / "Levels";
  int guided = 0;
  for (int n = 1; fs::exists(dir / (std::to_string(n) + ".json")); ++n) {
    auto res = LoadLevelFile((dir / (std::to_string(n) + ".json")).string());
    if (!res.ok()) continue;  // the test above names it
    const Level& L = *res.level;
    // One grid serves all pages of the level, and each drop changes it, so a later page is checked
    // on the board the earlier drops left behind.
    rules::Grid g = rules::Grid::FromLevel(L);
    size_t drop = 0;
    for (size_t p = 0; p < L.guideContents.size(); ++p) {
      const GuideContent& page = L.guideContents[p];
      // A negative row or column means that the page points at no cell. Such a page uses up no
      // tile, so drop does not advance and stays in step with the opening sequence.
      if (page.rowPointer < 0 || page.colPointer < 0) continue;
      SCOPED_TRACE("level " + std::to_string(n) + ", page " + std::to_string(p + 1));
      ++guided;
      ASSERT_TRUE(L.preItem && drop < L.preItems.size()) << "a guided drop needs a known tile";
      const MahjongContent& t = L.preItems[drop++];
      // Name the framed pieces so they can be followed through the chain.
      std::vector<uint32_t> framed;
      for (const auto& cell : page.highlightPos) {
        // The vector's x is the row and y the column. The cell is taken by reference, because the
        // new id has to be stored in the grid itself for the search after the drop to find the
        // piece.
        rules::Cell& c = g.At((int)cell.x, (int)cell.y);
        ASSERT_FALSE(c.empty()) << "frame (" << cell.x << ", " << cell.y << ") is over an empty cell";
        c.id = g.NewId();
        framed.push_back(c.id);
      }
      // Plays the drop and everything that follows from it on g. The tile is built from type and
      // number alone, since queued tiles are dealt without gold or lock.
      rules::ChainResult r = rules::ResolveDrop(g, page.colPointer, rules::Cell::Tile(t.type, t.number), GameMode::Mahjong);
      ASSERT_FALSE(r.failed);
      EXPECT_EQ(r.landed, (rules::CellPos{page.rowPointer, page.colPointer})) << "the hand is not where the tile lands";
      // A page that frames nothing just shows where to drop, so the landing cell is all there is
      // to check.
      if (framed.empty()) continue;
      EXPECT_GT(r.removed, 0) << "the guided drop matches nothing";
      for (uint32_t id : framed) EXPECT_FALSE(g.Find(id)) << "a framed piece is still on the board";
    }
  }
  // Keeps the test from passing without having checked anything, for instance if the pointers were
  // dropped from the files.
  EXPECT_GE(guided, 2) << "level 1's tutorial guides two drops";
}

// A page that teaches runs frames the start of one: tiles of one suit and the cell where the
// tile that finishes the run lands. A drop of that tile there clears every framed piece, in
// either rule set.
TEST(ShippedLevels, RunPagesFrameARunThatOneDropFinishes) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(TILEFALL_SOURCE_DIR) / "assets" / "Levels";
  int pages = 0;
  for (int n = 1; fs::exists(dir / (std::to_string(n) + ".json")); ++n) {
    auto res = LoadLevelFile((dir / (std::to_string(n) + ".json")).string());
    if (!res.ok()) continue;
    const Level& L = *res.level;
    for (const GuideContent& page : L.guideContents) {
      if (page.description != "guide_run_of_three") continue;
      SCOPED_TRACE("level " + std::to_string(n));
      ++pages;
      // Stays unchanged, so that each trial drop below starts from a copy of the opening layout.
      const rules::Grid start = rules::Grid::FromLevel(L);
      // Framed cells are split by content: those with a piece form the start of the run, and the
      // empty one is where the finishing tile has to land.
      std::vector<rules::CellPos> tiles, open;
      for (const auto& cell : page.highlightPos) {
        const rules::CellPos at{(int)cell.x, (int)cell.y};
        // Must come before the cell is read, since a frame from the file may lie outside the
        // board.
        ASSERT_TRUE(start.OnBoard(at)) << "frame (" << at.row << ", " << at.col << ") is off the board";
        (start.At(at).empty() ? open : tiles).push_back(at);
      }
      ASSERT_GE(tiles.size(), 2u) << "a run needs two framed tiles to show";
      ASSERT_EQ(open.size(), 1u) << "one framed cell for the tile that finishes it";
      const MahjongTypes suit = start.At(tiles[0]).type;
      for (GameMode mode : {GameMode::Mahjong, GameMode::Ravelle}) {
        bool finished = false;
        // The page does not say which number finishes the run, so 1 to 9 are tried in turn and the
        // loop stops at the first that works. One success per rule set is enough.
        for (int number = 1; number <= 9 && !finished; ++number) {
          rules::Grid g = start;
          std::vector<uint32_t> ids;
          // Fresh ids are written into this trial's copy and remembered, so the pieces can be
          // looked up after the drop even if they have moved.
          for (const rules::CellPos& t : tiles) ids.push_back(g.At(t).id = g.NewId());
          rules::ChainResult r = rules::ResolveDrop(g, open[0].col, rules::Cell::Tile(suit, number), mode);
          // A drop that comes to rest in another cell says nothing about the framed one, so that
          // number is passed over.
          if (r.failed || !(r.landed == open[0])) continue;
          finished = std::none_of(ids.begin(), ids.end(), [&](uint32_t id) { return g.Find(id); });
        }
        EXPECT_TRUE(finished) << "no tile dropped into the framed cell clears the framed ones (mode " << (int)mode << ")";
      }
    }
  }
  EXPECT_GE(pages, 1) << "level 4 teaches runs";
}

// The level map's chapters: twenty levels each, in order, covering every shipped level.
TEST(ShippedLevels, MapChaptersCoverEveryLevelInTwenties) {
  namespace fs = std::filesystem;
  fs::path assets = fs::path(TILEFALL_SOURCE_DIR) / "assets";
  int count = 0;
  while (fs::exists(assets / "Levels" / (std::to_string(count + 1) + ".json"))) ++count;
  std::ifstream in(assets / "MapConfig.json");
  // Parsing without exceptions gives a discarded value for an absent or broken file. That is not
  // an object, so the next line fails cleanly instead of throwing.
  auto j = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(j.is_object() && j.contains("AllMapConfigItems") && j["AllMapConfigItems"].is_array());
  // The first level expected in the next chapter. For 1 the chapter must be 1 to 20 and be named
  // (1 + 19) / 20 = 1; then 21 gives 21 to 40 and the name 2.
  int next = 1;
  for (const auto& c : j["AllMapConfigItems"]) {
    ASSERT_TRUE(c.is_object());
    EXPECT_EQ(c.value("startLevel", 0), next);
    EXPECT_EQ(c.value("endLevel", 0), next + 19);
    EXPECT_EQ(c.value("chapterName", std::string()), std::to_string((next + 19) / 20));
    // Taken from the file, so next - 1 after the loop is the last level the map covers.
    next = c.value("endLevel", 0) + 1;
  }
  EXPECT_EQ(next - 1, count) << "the chapters end at level " << next - 1 << ", the levels at " << count;
}

}  // namespace
}  // namespace tf

namespace tf {
namespace {

// Runs the checker command and returns its exit status, with stdout and stderr in `out`.
int RunLevelcheck(const std::string& args, std::string& out) {
  // The pipe carries standard output only, so standard error is joined to it to catch messages
  // from both.
  std::string cmd = std::string(TILEFALL_BINARY_DIR) + "/levelcheck " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  // Called after the output has been read to its end. It waits for the program and returns the raw
  // wait status, not the exit code.
  int st = pclose(p);
  // A program ended by a signal gives -1, as does one whose pipe could not be opened, so a crash
  // cannot be taken for the exit status 1 that reports bad levels.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(LevelcheckCommand, PassesShippedLevelsAndFailsBrokenOnes) {
  namespace fs = std::filesystem;
  std::string out;
  EXPECT_EQ(RunLevelcheck(std::string(TILEFALL_SOURCE_DIR) + "/assets/Levels", out), 0) << out;
  EXPECT_NE(out.find("0 failed"), std::string::npos) << out;

  // The process id keeps test processes running side by side out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("levelcheck_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto write = [&](const char* name, const std::string& text) { std::ofstream(dir / name) << text; };
  // Files 1 and 4 are valid; 2 has too few star scores, 5 is not valid JSON and 6 is deeply
  // nested. Number 3 is left out on purpose to make a gap.
  write("1.json", R"({"row": 3, "col": 3, "starScores": [1, 2, 3], "wan": true})");
  write("2.json", R"({"row": 3, "col": 3, "starScores": [1, 2], "wan": true})");
  write("4.json", R"({"row": 3, "col": 3, "starScores": [1, 2, 3], "wan": true})");
  write("5.json", R"({"row": 1e400})");
  write("6.json", R"({"row": )" + std::string(100000, '[') + std::string(100000, ']') + "}");
  // The helper appends to the string, so without this the text from the shipped levels would still
  // be there and could satisfy the searches below.
  out.clear();
  EXPECT_EQ(RunLevelcheck(dir.string(), out), 1);
  EXPECT_NE(out.find("2.json: starScores: needs at least 3 scores"), std::string::npos) << out;
  EXPECT_NE(out.find("levels 3..3 are missing"), std::string::npos) << out;
  EXPECT_NE(out.find("5.json: (file): not valid JSON"), std::string::npos) << out;
  EXPECT_NE(out.find("6.json: row: must be a whole number"), std::string::npos) << out;
  // The two valid files pass. The failures are the three bad files plus the gap at 3, which counts
  // as a fourth.
  EXPECT_NE(out.find("2 passed, 4 failed"), std::string::npos) << out;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tf
