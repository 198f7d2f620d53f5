#pragma once
// The real level scene in the headless harness, with small levels made in code, the bus
// events recorded with their arguments, and pointer helpers in board cells.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "game/board/board.h"
#include "game/board/board_events.h"
#include "game/board/grid_rules.h"
#include "game/board/level_manager.h"
#include "game/board/mahjong.h"
#include "game/board/prepare_board.h"
#include "game/persistence/game_data_manager.h"
#include "game/scenes/level_scene.h"
#include "support/harness.h"

namespace tf::test {

// One recorded emission.
struct Fired {
  std::string name;
  double time = 0;
  std::string failedType;   // level-failed, revive-game
  int value = 0;            // make-combo
  std::vector<std::string> pieces;  // destroy-mahjongs: "w5@1,2" (kind, number, row, column)
};

// "w5" style name of a piece, as the plain grids are written.
inline std::string PieceName(const Mahjong* m) {
  if (!m) return "?";
  switch (m->mahjongTypes) {
    case MahjongTypes::wan: return "w" + std::to_string(m->number);
    case MahjongTypes::tong: return "t" + std::to_string(m->number);
    case MahjongTypes::tiao: return "i" + std::to_string(m->number);
    case MahjongTypes::feng: return "f" + std::to_string(m->number);
    case MahjongTypes::boost: return "b";
    case MahjongTypes::balloon: return "l";
    case MahjongTypes::appleTree: return "a";
    case MahjongTypes::chest: return "c";
    case MahjongTypes::toy: return "y";
    default: return "?";
  }
}

class EventLog : public eng::Lifetime {
 public:
  std::vector<Fired> fired;
  void Listen() {
    for (const char* e : {events::kLevelLoaded, events::kStartGame, events::kGameReadyPlay, events::kOneStep,
                          events::kDestroyMahjongs, events::kMakeCombo, events::kLevelFailed, events::kReviveGame,
                          events::kLevelClear, events::kWinDialog})
      EventManager::On(e, this, "log", [this, name = std::string(e)](EventParam p) { Record(name, p); });
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (auto& f : fired) n += f.name == name;
    return n;
  }
  const Fired* Last(const std::string& name) const {
    for (auto it = fired.rbegin(); it != fired.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
  std::vector<Fired> All(const std::string& name) const {
    std::vector<Fired> out;
    for (auto& f : fired)
      if (f.name == name) out.push_back(f);
    return out;
  }
  // Names in order, leaving out the given ones.
  std::vector<std::string> Names(std::vector<std::string> skip = {}) const {
    std::vector<std::string> out;
    for (auto& f : fired)
      if (std::find(skip.begin(), skip.end(), f.name) == skip.end()) out.push_back(f.name);
    return out;
  }

 private:
  void Record(const std::string& name, EventParam p) {
    Fired f;
    f.name = name;
    f.time = eng::GameTime().time;
    if (auto* w = p.As<FailedWrap>()) f.failedType = w->failedType;
    if (auto* w = p.As<IntParamWrap>()) f.value = w->value;
    if (auto* w = p.As<MahjongsWrap>())
      for (Mahjong* m : w->mahjongs)
        f.pieces.push_back(PieceName(m) + "@" + std::to_string(m ? m->row : -9) + "," + std::to_string(m ? m->col : -9));
    fired.push_back(std::move(f));
  }
};

// A level from rows written top-down as in rules::Grid::Parse, with the opening tiles given.
inline std::shared_ptr<Level> MakeLevel(const std::vector<std::string>& rowsTopDown,
                                        const std::vector<std::string>& opening = {}) {
  rules::Grid g = rules::Grid::Parse(rowsTopDown);
  auto L = std::make_shared<Level>();
  L->name = "fixture";
  L->row = g.rows();
  L->col = g.cols();
  L->mahjongs.assign((size_t)L->row * L->col, {});
  L->fixLayer.assign((size_t)L->row * L->col, {});
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) {
      const rules::Cell& cell = g.At(r, c);
      if (cell.empty()) continue;
      L->mahjongs[(size_t)L->col * r + c] = {cell.type, cell.number, false, false, cell.isSpecial, cell.lockedLevel};
    }
  for (auto& t : opening) {
    rules::Grid one = rules::Grid::Parse({t});
    L->preItems.push_back({one.At(0, 0).type, one.At(0, 0).number});
  }
  L->preItem = !opening.empty();
  // Random tiles after the opening: one kind that matches nothing in the fixtures.
  L->tiao = true;
  L->tiaoNumberRange = {9, 9};
  L->starScores = {10, 20, 30};
  return L;
}

class BoardScene : public ::testing::Test {
 protected:
  void SetUp() override { EventManager::Reset(); }
  void TearDown() override {
    harness.reset();
    EventManager::Reset();
  }

  // Boots the level scene (no starter, no goals or score, no stand-in rules) and builds
  // `level` on it.
  void Play(std::shared_ptr<Level> level, LevelSceneOptions opt = {}) {
    opt.withStarter = false;
    opt.autoStart = false;
    opt.withTopBar = false;
    opt.withStandInRules = false;
    Boot(opt);
    Rebuild(level);
  }
  // Boots the level scene as the game has it, on shipped level `index`.
  void PlayShipped(int index) {
    LevelSceneOptions opt;
    opt.withStarter = false;
    Boot(opt, LevelChoice::Number(index));
    ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kGameReadyPlay) == 1; }, 30));
    harness->Step();
  }
  // With a context, the scene gets that level and those services instead of the game's.
  void Boot(LevelSceneOptions opt, LevelChoice choice = {}, std::optional<LevelContext> context = {}) {
    HarnessOptions ho;
    ho.setup = [opt, context](eng::Engine& e) {
      e.scenes().Register("BoardTest", [opt, context](eng::Scene& s) {
        if (context) BuildLevelScene(s, opt, *context);
        else BuildLevelScene(s, opt);
      });
    };
    harness = std::make_unique<Harness>(ho);
    log = std::make_unique<EventLog>();
    log->Listen();
    harness->LoadScene("BoardTest", choice);
    harness->Step(2);
    board = eng::Object::FindObjectOfType<Board>();
    lm = eng::Object::FindObjectOfType<LevelManager>();
    ASSERT_TRUE(board && lm);
  }
  void Rebuild(std::shared_ptr<Level> level) {
    lm->ApplyLevel(level);
    int ready = log->Count(events::kGameReadyPlay);
    EventManager::Emit(events::kStartGame);
    ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kGameReadyPlay) > ready; }, 30));
    harness->Step();
  }
  void SetMode(GameMode m) {
    GameDataManager::Instance()->gameData.gameMode = (int)m;
    EventManager::Emit(events::kThemeChanged);
    ASSERT_EQ(board->gameMode, m);
  }

  eng::Vec2 ScreenOf(eng::Vec3 world) {
    eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Screen point over column `col` at the height of row `row` (row R is the band above).
  eng::Vec2 CellScreen(int row, int col) { return ScreenOf(board->GetPositionOfBoard(row, col)); }

  // Drags the hanging tile from over its column to `col` and lets go; waits for the step.
  void Drop(int col, double maxSeconds = 20) {
    int steps = log->Count(events::kOneStep);
    Mahjong* a = board->activeMahjong.get();
    ASSERT_TRUE(a) << "no tile to drop";
    harness->Drag(CellScreen(board->rows() - 1, a->col), CellScreen(board->rows() - 1, col), 4);
    ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kOneStep) > steps; }, maxSeconds));
    harness->Step();
  }

  std::vector<std::string> Grid() { return board->Snapshot().Format(); }

  std::unique_ptr<Harness> harness;
  std::unique_ptr<EventLog> log;
  Board* board = nullptr;
  LevelManager* lm = nullptr;
};

}  // namespace tf::test
