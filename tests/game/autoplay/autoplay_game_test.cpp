// Whole games through the real level scene: the bot at the pointer on fixture levels whose
// winning move is known, the board against the shared rules, determinism, replays, the
// first shipped levels as a smoke, and the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/autoplay/autoplayer.h"
#include "game/autoplay/batch.h"
#include "game/board/board_fixture.h"
#include "support/harness.h"

namespace tf::autoplay {
namespace {

// A one-step level: rows top-down, the opening tile, a goal of `count` w5.
std::shared_ptr<Level> OneStepLevel(const std::vector<std::string>& rows, const std::string& opening, int count) {
  auto L = test::MakeLevel(rows, {opening, "t9", "t9", "t9"});
  L->stepLimit = 1;
  L->targets = {{MahjongTypes::wan, 5, TargetType::Destroy, count}};
  L->starScores = {10, 20, 30};
  return L;
}

GameSetup SetupFor(std::shared_ptr<const Level> level, BotKind bot, uint32_t seed = 7) {
  GameSetup s;
  s.levelData = std::move(level);
  s.bot = bot;
  s.seed = seed;
  s.assetDir = TILEFALL_TEST_ASSET_DIR;
  s.maxGameSeconds = 120;
  return s;
}

nlohmann::json Comparable(const GameResult& r) {
  auto j = ResultJson(r);
  j.erase("wallMs");
  return j;
}

TEST(AutoplayGame, BotWinsFixtureLevelsInTheOneColumnThatWins) {
  struct Fixture {
    const char* name;
    std::vector<std::string> rows;
    int count;
    int winning;
    int score;
    int boosts;
  };
  const std::vector<Fixture> fixtures = {
      {"stack", {". . . . .", ". . . . .", ". . . . .", "t1 . t2 . t4", "t7 . t3 w5 t6", "t9 t8 t5 w5 t2"}, 3, 3, 30, 0},
      {"run", {". . . . .", ". . . . .", ". . . . .", ". . . . .", "t1 . . . t2", "w3 w4 . t3 t4"}, 1, 2, 30, 0},
      // Four w5: the landed tile becomes a boost and still counts for the goal; the score takes
      // the landed tile (10) and the other three (30) as two clears, and the boost left on the
      // board fires at the win and scores on top.
      {"four", {". . . . .", ". . . . .", ". . . . .", "t1 . t2 . w5", "t7 . t3 w5 t6", "t9 t8 t5 w5 t2"}, 4, 3, 40, 1},
  };
  for (const Fixture& f : fixtures) {
    const std::string opening = "w5";
    Session session(TILEFALL_TEST_ASSET_DIR);
    for (BotKind bot : {BotKind::Greedy, BotKind::Strong}) {
      GameResult r = session.Play(SetupFor(OneStepLevel(f.rows, opening, f.count), bot));
      EXPECT_TRUE(r.won) << f.name << " / " << BotName(bot) << ": " << r.failure << " " << r.detail;
      ASSERT_EQ(r.played.size(), 1u) << f.name;
      EXPECT_EQ(r.played[0], Move::Drop(f.winning)) << f.name << " / " << BotName(bot);
      EXPECT_EQ(r.steps, 1);
      if (f.boosts == 0) EXPECT_EQ(r.score, f.score) << f.name;
      else EXPECT_GT(r.score, f.score) << f.name;
      EXPECT_EQ(r.boostsMade, f.boosts) << f.name;
      EXPECT_EQ(r.stars, 3);
    }
    // Every other column loses the level on its one step.
    for (int c = 0; c < 5; ++c) {
      if (c == f.winning) continue;
      std::vector<Move> moves{Move::Drop(c)};
      GameSetup s = SetupFor(OneStepLevel(f.rows, opening, f.count), BotKind::Greedy);
      s.moves = &moves;
      GameResult r = session.Play(s);
      EXPECT_FALSE(r.won) << f.name << " column " << c;
      EXPECT_EQ(r.failure, "stepOut") << f.name << " column " << c << " " << r.detail;
    }
  }
}

// The board in the scene and the plain-grid rules agree on what a drop leaves behind.
class SharedRules : public test::BoardScene {};

TEST_F(SharedRules, BoardLeavesWhatTheRulesPredict) {
  struct Case {
    std::vector<std::string> rows;
    std::string tile;
    int col;
  };
  const std::vector<Case> table = {
      {{". . . .", ". . . .", "w5 . . .", "w5 t2 . ."}, "w5", 0},                // stack of three
      {{". . . .", ". . . .", ". . . .", "w1 w2 . t9"}, "w3", 2},                // run
      {{". . . .", ". . . .", "t4 . . .", "t4 w5 w5 ."}, "w5", 3},              // row group, t4s fall
      {{". . . .", ". . . .", "W5 . . .", "w5 w5 . ."}, "w5", 2},               // locked piece keeps its place
      {{". . . .", ". . . .", "w5 w5 . .", "w5 t2 . ."}, "w5", 2},              // four: a boost is left
      {{". . . .", "t3 . . .", "t2 i7 . .", "w5 w5 . t1"}, "w5", 2},            // t-run falls into a second match
      {{". . . . .", ". . . . .", ". . . . .", "i1 i2 . i4 i5"}, "i3", 2},      // run both ways: five
  };
  for (const Case& d : table) {
    Play(test::MakeLevel(d.rows, {d.tile}));
    rules::Grid predicted = board->Snapshot();
    rules::ResolveDrop(predicted, d.col, rules::Grid::Parse({d.tile}).At(0, 0), board->gameMode);
    Drop(d.col);
    ASSERT_TRUE(harness->StepUntil([&] { return board->InputAllowed(); }, 20));
    EXPECT_EQ(Grid(), predicted.Format()) << d.rows.back() << " + " << d.tile << " into " << d.col;
    harness.reset();
    EventManager::Reset();
  }
}

// What the bot expects of a tapped boost is what the board does with it.
TEST_F(SharedRules, TappedBoostLeavesWhatTheBotExpects) {
  struct Case {
    std::vector<std::string> rows;
    int col;  // the drop that makes the boost (four or more w5)
  };
  const std::vector<Case> table = {
      {{". . . . .", ". . . . .", ". . . . .", "t1 . t2 . w5", "t7 . t3 w5 t6", "t9 t8 t5 w5 t2"}, 3},       // bomb
      {{". . . . .", ". . . . .", ". . . . .", ". . . . .", "t1 t2 . t3 t4", "w5 w5 . w5 w5"}, 2},         // five: row
      {{". . . . .", ". . . . .", "t6 . . . .", "w5 . . . .", "w5 t3 . T4 .", "w5 t1 t2 t3 t4"}, 1},       // locked
  };
  for (const Case& k : table) {
    Play(test::MakeLevel(k.rows, {"w5"}));
    Drop(k.col);
    ASSERT_TRUE(harness->StepUntil([&] { return board->InputAllowed(); }, 20));
    rules::Grid g = board->Snapshot();
    std::optional<rules::CellPos> boost;
    for (int r = 0; r < g.rows(); ++r)
      for (int c = 0; c < g.cols(); ++c)
        if (g.At(r, c).type == MahjongTypes::boost) boost = rules::CellPos{r, c};
    ASSERT_TRUE(boost) << k.rows.back();
    rules::Grid predicted = g;
    autoplay::SimulateBoostTap(predicted, *boost, board->gameMode);
    ASSERT_NE(predicted.Format(), g.Format()) << "the tap should clear something";
    harness->Tap(CellScreen(boost->row, boost->col));
    ASSERT_TRUE(harness->StepUntil([&] { return board->InputAllowed() && board->activeMahjong; }, 20));
    harness->Step(5);
    EXPECT_EQ(Grid(), predicted.Format()) << k.rows.back();
    harness.reset();
    EventManager::Reset();
  }
}

// Autoplay runs the game's own start-up, so what the player saved applies: in game mode 1
// honour tiles never form runs. The same moves file clears f1 f2 f3 in mode 2 and not in 1.
TEST(AutoplayGame, SavedGameModeAppliesToAReplayedGame) {
  auto level = test::MakeLevel({". . . .", ". . . .", ". . . .", "f1 f2 . t9"}, {"f3", "t9", "t9"});
  level->stepLimit = 1;
  level->targets = {{MahjongTypes::feng, 1, TargetType::Destroy, 1}};
  test::TempDir dir;
  const std::string movesFile = dir.path() + "/moves.txt";
  std::string error;
  ASSERT_TRUE(SaveMovesFile(movesFile, {Move::Drop(2)}, error)) << error;
  MovesParse moves = LoadMovesFile(movesFile);
  ASSERT_TRUE(moves.ok()) << moves.error;

  // A mode in the setup (the balance report's Mahjong games) wins over the saved one.
  struct Case {
    const char* saved;  // gamesave.dat, or none
    std::optional<GameMode> mode;
    bool cleared;
  };
  // A new data folder plays tile theme 1, so the Mahjong rules.
  for (Case c : {Case{nullptr, {}, false}, Case{R"({"gameMode":2})", {}, true}, Case{R"({"gameMode":1})", {}, false},
                 Case{nullptr, GameMode::Mahjong, false}, Case{R"({"gameMode":1})", GameMode::Ravelle, true}}) {
    test::TempDir data;
    if (c.saved) std::ofstream(data.path() + "/gamesave.dat") << c.saved;
    GameSetup setup = SetupFor(level, BotKind::Greedy);
    setup.moves = &moves.moves;
    setup.dataDir = data.path();
    setup.dumpBoard = true;
    setup.mode = c.mode;
    GameResult r = PlayGame(setup);
    const std::string label = std::string(c.saved ? c.saved : "no save") + (c.mode ? " +setup mode" : "");
    EXPECT_EQ(r.mode, c.cleared ? GameMode::Ravelle : GameMode::Mahjong) << label;
    EXPECT_EQ(r.won, c.cleared) << label << ": " << r.failure << " " << r.detail;
    EXPECT_EQ(r.failure, c.cleared ? "" : "stepOut") << label;
    EXPECT_EQ(r.board["cells"][0][0].is_null(), c.cleared) << label << ": " << r.board.dump();
  }
  // Batch games (the balance report, the tuner) carry their mode into the forked workers: the
  // greedy bot finds the feng run only where there is one.
  std::vector<BatchGame> games{{0, level, BotKind::Greedy, 1, GameMode::Ravelle}, {0, level, BotKind::Greedy, 1, GameMode::Mahjong}};
  std::string err;
  auto played = PlayBatch(TILEFALL_TEST_ASSET_DIR, games, 2, nullptr, err);
  ASSERT_TRUE(err.empty()) << err;
  EXPECT_TRUE(played[0].won) << played[0].failure;
  EXPECT_FALSE(played[1].won);
  EXPECT_EQ(played[1].failure, "stepOut");
}

// The report is the game's own: the score component's score, stars and steps and the goal
// panel's counts. A lost game that scored enough for three stars shows three stars, as its
// top bar did.
TEST(AutoplayGame, ReportReadsTheScoreAndGoalComponents) {
  auto level = OneStepLevel({". . . . .", ". . . . .", ". . . . .", "w5 w5 . . t1"}, "w5", 5);
  level->starScores = {10, 20, 30};
  GameSetup setup = SetupFor(level, BotKind::Greedy);
  const std::vector<Move> moves = {Move::Drop(2)};
  setup.moves = &moves;
  setup.dumpBoard = true;
  GameResult r = PlayGame(setup);
  EXPECT_FALSE(r.won);
  EXPECT_EQ(r.failure, "stepOut");
  EXPECT_EQ(r.score, 30);
  EXPECT_EQ(r.stars, 3);
  EXPECT_EQ(r.steps, 1);
  ASSERT_EQ(r.board["goals"].size(), 1u) << r.board.dump();
  EXPECT_EQ(r.board["goals"][0]["done"], 3);
  EXPECT_EQ(r.board["goals"][0]["need"], 5);
}

// --dump-board shows the grid after the last move, a tap included (not the grid of the last
// drop), and before the win clears the board.
TEST(AutoplayGame, DumpedBoardFollowsAFinalTap) {
  const std::vector<std::string> rows = {". . . . .", ". . . . .", ". . . . .",
                                         "t1 . t2 . w5", "t7 . t3 w5 t6", "t9 t8 t5 w5 t2"};
  auto level = test::MakeLevel(rows, {"w5", "t9", "t9", "t9"});
  level->stepLimit = 5;
  level->targets = {{MahjongTypes::tong, 3, TargetType::Destroy, 1}};  // only the bomb reaches it
  rules::Grid g = rules::Grid::Parse(rows);
  rules::ResolveDrop(g, 3, rules::Cell::Tile(MahjongTypes::wan, 5), GameMode::Ravelle);
  std::optional<rules::CellPos> bomb;
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c)
      if (g.At(r, c).type == MahjongTypes::boost) bomb = rules::CellPos{r, c};
  ASSERT_TRUE(bomb);
  GameSetup setup = SetupFor(level, BotKind::Greedy);
  const std::vector<Move> moves = {Move::Drop(3), Move::Tap(bomb->row, bomb->col)};
  setup.moves = &moves;
  setup.dumpBoard = true;
  GameResult r = PlayGame(setup);
  ASSERT_TRUE(r.won) << r.failure << " " << r.detail << ": " << r.board.dump();
  int pieces = 0;
  for (const auto& row : r.board["cells"])
    for (const auto& cell : row) {
      if (cell.is_null()) continue;
      ++pieces;
      EXPECT_NE(cell["kind"], "boost") << "the dump shows the grid before the tap: " << r.board.dump();
    }
  EXPECT_GT(pieces, 0) << "the dump shows the board after the win cleared it";
}

TEST(AutoplayGame, SameLevelSeedAndBotPlayTheSameGameAndReplaysMatch) {
  GameSetup s;
  s.assetDir = TILEFALL_TEST_ASSET_DIR;
  s.level = 2;
  s.bot = BotKind::Strong;
  s.seed = 11;
  GameResult fresh = PlayGame(s);
  Session session(TILEFALL_TEST_ASSET_DIR);
  GameResult a = session.Play(s);
  s.seed = 12;
  GameResult other = session.Play(s);
  s.seed = 11;
  GameResult b = session.Play(s);
  ASSERT_TRUE(a.ended()) << a.failure << " " << a.detail;
  EXPECT_GT(a.steps, 1);
  EXPECT_EQ(Comparable(a), Comparable(b));
  EXPECT_EQ(a.played, b.played);
  EXPECT_EQ(Comparable(a), Comparable(fresh));
  EXPECT_EQ(a.played, fresh.played);
  EXPECT_TRUE(other.ended());  // played in between, it must not leak into the replayed seed

  // The recorded moves replayed on the same seed give the same game.
  GameSetup replay = s;
  replay.moves = &a.played;
  GameResult r = session.Play(replay);
  auto ja = Comparable(a), jr = Comparable(r);
  ja.erase("bot");
  jr.erase("bot");
  EXPECT_EQ(ja, jr);
  // Too few moves: the game is reported as unfinished, not as a win or a loss.
  std::vector<Move> few(a.played.begin(), a.played.begin() + 1);
  replay.moves = &few;
  GameResult cut = session.Play(replay);
  EXPECT_EQ(cut.failure, "moves-exhausted");
  EXPECT_FALSE(cut.ended());
  // A move that does not fit the board stops the replay.
  std::vector<Move> off{Move::Drop(40)};
  replay.moves = &off;
  EXPECT_EQ(session.Play(replay).failure, "bad-move");
}

// The smoke: the first five shipped levels, two games each, must end by their own rules
// within a bound of game time (a crash fails the test binary).
// A run given a data folder makes no other; one without gets its own and removes the folders
// that killed runs left behind (never a live run's).
TEST(AutoplaySession, ScratchFolderOnlyWithoutADataDirAndKilledRunsLeftoversGo) {
  namespace fs = std::filesystem;
  tf::test::TempDir tmp, data;
  std::string oldTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
  setenv("TMPDIR", tmp.path().c_str(), 1);
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const fs::path stale = fs::path(tmp.path()) / ("tilefall-autoplay-" + std::to_string(dead) + "-aaaaaa");
  const fs::path live = fs::path(tmp.path()) / ("tilefall-autoplay-" + std::to_string(getppid()) + "-bbbbbb");
  fs::create_directories(stale / "inside");
  fs::create_directories(live);
  auto entries = [&] {
    int n = 0;
    for (auto& e : fs::directory_iterator(tmp.path())) n += e.is_directory();
    return n;
  };
  {
    Session s(TILEFALL_TEST_ASSET_DIR, data.path());
    EXPECT_EQ(entries(), 2);
  }
  {
    Session s(TILEFALL_TEST_ASSET_DIR);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_EQ(entries(), 2);  // the live one and this run's own
  }
  EXPECT_EQ(entries(), 1);
  if (oldTmp.empty()) unsetenv("TMPDIR");
  else setenv("TMPDIR", oldTmp.c_str(), 1);
}

TEST(AutoplaySmoke, FirstFiveLevelsEnd) {
  Session session(TILEFALL_TEST_ASSET_DIR);
  for (int level = 1; level <= 5; ++level)
    for (uint32_t seed : {1u, 2u}) {
      GameSetup s;
      s.assetDir = TILEFALL_TEST_ASSET_DIR;
      s.level = level;
      s.seed = seed;
      s.maxGameSeconds = 300;
      GameResult r = session.Play(s);
      EXPECT_TRUE(r.ended()) << "level " << level << " seed " << seed << ": " << r.failure << " " << r.detail;
      EXPECT_GT(r.steps, 0) << "level " << level;
      EXPECT_LT(r.gameSeconds, 300) << "level " << level;
    }
}

struct Ran {
  int status = -1;
  std::string out;
};

Ran Tilefall(const std::string& args) {
  Ran r;
  std::string cmd = std::string(TILEFALL_BINARY_DIR) + "/tilefall " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::vector<nlohmann::json> Lines(const std::string& out) {
  std::vector<nlohmann::json> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '{') v.push_back(nlohmann::json::parse(line));
  return v;
}

TEST(AutoplayCommand, PlaysRecordsReplaysAndRefusesBadInput) {
  test::TempDir dir;
  const std::string d = dir.path();
  const std::string base = "--headless --autoplay --data-dir " + d + " ";
  Ran played = Tilefall(base + "--level 1 --runs 1 --seed 3 --record " + d + "/m.txt --dump-board");
  ASSERT_EQ(played.status, 0) << played.out;
  auto lines = Lines(played.out);
  ASSERT_EQ(lines.size(), 3u) << played.out;
  for (const char* k : {"level", "seed", "bot", "won", "failure", "steps", "score", "stars", "combos", "boostsFired",
                        "gameSeconds", "wallMs"})
    EXPECT_TRUE(lines[0].contains(k)) << k;
  EXPECT_EQ(lines[0]["seed"], 3);
  EXPECT_EQ(lines[0]["level"], 1);
  const auto& board = lines[1]["board"];
  EXPECT_EQ(board["cells"].size(), (size_t)board["rows"].get<int>());
  EXPECT_EQ(board["steps"], lines[0]["steps"]);
  EXPECT_TRUE(lines[2]["summary"].get<bool>());

  Ran replay = Tilefall(base + "--level 1 --seed 3 --moves " + d + "/m.txt");
  ASSERT_EQ(replay.status, 0) << replay.out;
  auto again = Lines(replay.out);
  ASSERT_FALSE(again.empty());
  for (const char* k : {"won", "steps", "score", "stars", "failure"}) EXPECT_EQ(again[0][k], lines[0][k]) << k;

  // A level file from anywhere, validated like the shipped ones.
  auto fixture = OneStepLevel({". . . . .", ". . . . .", ". . . . .", "t1 . t2 . t4", "t7 . t3 w5 t6", "t9 t8 t5 w5 t2"},
                              "w5", 3);
  std::ofstream(d + "/fixture.json") << LevelToJson(*fixture).dump();
  Ran file = Tilefall(base + "--level-file " + d + "/fixture.json --bot strong");
  ASSERT_EQ(file.status, 0) << file.out;
  auto fileLines = Lines(file.out);
  ASSERT_FALSE(fileLines.empty());
  EXPECT_EQ(fileLines[0]["won"], true) << file.out;
  EXPECT_EQ(fileLines[0]["level"], "fixture");
  EXPECT_EQ(fileLines[0]["bot"], "strong");

  std::ofstream(d + "/garbled.txt") << "drop 1\nsideways 4\n";
  std::ofstream(d + "/broken.json") << R"({"row": 3, "col": 3, "starScores": [1, 2]})";
  std::ofstream(d + "/notjson.json") << "{ nope";
  const std::vector<std::string> bad = {
      "--level 1 --moves " + d + "/garbled.txt",
      "--level 1 --moves " + d + "/missing.txt",
      "--level-file " + d + "/broken.json",
      "--level-file " + d + "/notjson.json",
      "--level-file " + d,
      "--level 999",
      "--level 1 --bot clever",
      "--level 1 --runs 2 --record " + d + "/r.txt",
      "",
  };
  for (const auto& a : bad) EXPECT_EQ(Tilefall(base + a).status, 2) << a;
  EXPECT_EQ(Tilefall("--runs 3").status, 2);
}

}  // namespace
}  // namespace tf::autoplay
