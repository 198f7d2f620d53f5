#pragma once
// A level scene reduced to what the goals and the score listen to: a board camera, an interface
// canvas with the real top bar, and tiles made on demand. Events are emitted as the board would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/board/board_events.h"
#include "game/board/level.h"
#include "game/board/level_context.h"
#include "game/board/mahjong.h"
#include "game/board/score.h"
#include "game/level_ui/goal.h"
#include "game/level_ui/top_bar.h"
#include "game/persistence/game_data_manager.h"
#include "support/harness.h"

namespace tf::test {

inline constexpr const char* kTopBarScene = "TopBarFixture";

// Every event the top bar emits, in order, with its failed type or score argument.
struct BusLog : eng::Lifetime {
  struct Entry {
    std::string name;
    std::string failedType;
    Score* score = nullptr;
  };
  std::vector<Entry> entries;
  explicit BusLog(std::initializer_list<const char*> names) {
    for (const char* n : names)
      EventManager::On(n, this, "log", [this, n](EventParam p) {
        Entry e;
        e.name = n;
        if (auto* f = p.As<FailedWrap>()) e.failedType = f->failedType;
        e.score = p.As<Score>();
        entries.push_back(e);
      });
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& e : entries) out.push_back(e.name);
    return out;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (auto& e : entries) n += e.name == name;
    return n;
  }
};

inline Level GoalLevel(std::vector<TargetContent> targets, std::vector<int> stars = {100, 300, 600},
                       int stepLimit = 0) {
  Level l;
  l.name = "fixture";
  l.targets = std::move(targets);
  l.starScores = std::move(stars);
  l.stepLimit = stepLimit;
  l.wan = true;
  return l;
}

inline TargetContent TileGoal(MahjongTypes t, int number, int count, TargetType type = TargetType::Destroy) {
  return TargetContent{t, number, type, count};
}
inline TargetContent ItemGoal(MahjongTypes t, int count) { return TargetContent{t, 0, TargetType::Collect, count}; }

class TopBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Reset();
    HarnessOptions o;
    o.setup = [](eng::Engine& e) {
      e.scenes().Register(kTopBarScene, [](eng::Scene&) {
        eng::Object::Create("GameDataManager")->AddComponent<GameDataManager>();
        // The level's services, silent until a test plugs its own in (Context()).
        eng::Object::Create("LevelManager")->AddComponent<LevelScope>();
        auto* cam = eng::Object::Create("Main Camera")->AddComponent<eng::Camera>();
        cam->orthographicSize = 12;
        eng::Object::Create("Board");
        auto* canvas = eng::Object::Create("Canvas");
        canvas->AddComponent<eng::ui::Canvas>();
        BuildLevelTopBar(canvas);
      });
    };
    h = std::make_unique<Harness>(o);
    h->LoadScene(kTopBarScene);
    h->Step();
    Bind();
  }
  void TearDown() override {
    h.reset();
    EventManager::Reset();
  }
  // The scene's level context: its sounds and score poster.
  LevelContext& Context() { return eng::Object::FindObjectOfType<LevelScope>()->context; }
  void Bind() {
    goal = eng::Object::FindObjectOfType<Goal>();
    score = eng::Object::FindObjectOfType<Score>();
    board = eng::Engine::Get().scenes().active()->FindRoot("Board");
    ASSERT_TRUE(goal && score && board);
  }

  GameData& Data() { return GameDataManager::Instance()->gameData; }

  void Load(const Level& l) {
    level = std::make_shared<Level>(l);
    EventManager::Emit(events::kLevelLoaded, level.get());
  }

  Mahjong* Tile(MahjongTypes t, int number, bool special = false, eng::Vec3 pos = {}) {
    auto* o = eng::Object::Create("Tile", board);
    o->localPosition = pos;
    auto* m = o->AddComponent<Mahjong>();
    m->mahjongTypes = t;
    m->number = number;
    m->isSpecial = special;
    return m;
  }
  std::vector<Mahjong*> MakeTiles(MahjongTypes t, int number, int count, bool special = false) {
    std::vector<Mahjong*> out;
    for (int i = 0; i < count; ++i) out.push_back(Tile(t, number, special, {i * 1.14f, 0, 0}));
    return out;
  }
  void Destroy(std::vector<Mahjong*> tiles) {
    MahjongsWrap w{std::move(tiles)};
    EventManager::Emit(events::kDestroyMahjongs, &w);
  }
  // n plain tiles of a kind no goal asks for, as one match.
  void DestroyPieces(int n) { Destroy(MakeTiles(MahjongTypes::feng, 9, n)); }

  GoalItem* Item(int i) { return goal->goalItemList.at(i).get(); }
  // Pictures are cut afresh on every load, and many share an atlas; the path says which picture it is.
  static std::string Tex(const eng::SpritePtr& s) {
    EXPECT_TRUE(s) << "no picture";
    return s ? s->path : "";
  }
  static bool Shown(eng::Component* c) { return c && c->gameObject()->activeSelf(); }

  std::unique_ptr<Harness> h;
  Goal* goal = nullptr;
  Score* score = nullptr;
  eng::Object* board = nullptr;
  std::shared_ptr<Level> level;
};

}  // namespace tf::test
