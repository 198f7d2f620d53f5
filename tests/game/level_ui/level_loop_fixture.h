#pragma once
// The player's level scene (dialogs, booster bar, menu) started as the game starts it, with
// helpers to find the dialogs and press their buttons as a player would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/app/app.h"
#include "game/app/scene_manager.h"
#include "game/board/board.h"
#include "game/board/level_manager.h"
#include "game/board/mahjong.h"
#include "game/board/score.h"
#include "engine/render/sprite_renderer.h"
#include "engine/core/keys.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/level_ui/game_bottom.h"
#include "game/level_ui/add_item_tips.h"
#include "game/level_ui/guide.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/level_ui/level_dialog.h"
#include "game/level_ui/setting_menu.h"
#include "game/level_ui/ui_manager.h"
#include "game/meta/health_system.h"
#include "game/persistence/game_data_manager.h"
#include "game/persistence/player_data_storage.h"
#include "game/scenes/game_entry.h"
#include "support/harness.h"

namespace tf::test {

// Every emission of the named events, in order. (Named apart from the board fixture's EventLog:
// two classes of one name in one test binary break the one-definition rule.)
struct LoopEventLog : eng::Lifetime {
  std::vector<std::string> names;
  std::vector<std::string> watched;
  explicit LoopEventLog(std::vector<std::string> events) : watched(std::move(events)) {
    for (const auto& e : watched) EventManager::On(e, this, "log", [this, e](EventParam) { names.push_back(e); });
  }
  ~LoopEventLog() {
    for (const auto& e : watched) EventManager::Off(e, this, "log");
  }
  int Count(const std::string& e) const { return (int)std::count(names.begin(), names.end(), e); }
};

class LevelLoop : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }
  // A fresh game with these options (assets of a test's own).
  void Start(HarnessOptions options) {
    TearDown();
    harness = std::make_unique<Harness>(std::move(options));
    log = std::make_unique<LoopEventLog>(std::vector<std::string>{
        events::kStartGame, events::kNextLevel, events::kRestartLevel, events::kReviveGame, events::kRecoverStep,
        events::kBuyHealth, events::kBuyBooster, events::kUseBooster, events::kSettingMenu, events::kWinDialog});
  }
  void TearDown() override {
    log.reset();
    harness.reset();
  }

  // Opens level n as the loading screen's forward does (the basic scene first).
  void Open(int n) {
    ASSERT_TRUE(StartGame(harness->engine(), kLevelSceneName, LevelChoice::Number(n)));
    // A cold start shows the scene for a frame, brings up the basic scene, then loads it again.
    ASSERT_TRUE(harness->StepUntil([&] { return App::Instance().SceneManager.BasicSceneLoaded; }, 5.0));
    harness->Step(2);
    ASSERT_TRUE(harness->StepUntil([&] { return Find<level::ReadyDialog>() != nullptr; }, 5.0)) << "no ready dialog";
    board = eng::Object::FindObjectOfType<Board>();
    ui = UIManager::Find();
    ASSERT_TRUE(board && ui);
  }
  // Ready dialog's play, then until the first tile hangs.
  void Play() {
    auto* ready = Find<level::ReadyDialog>();
    ASSERT_TRUE(ready);
    const int starts = log->Count(events::kStartGame);
    Press(ready, "Dialog/Play");
    ASSERT_EQ(log->Count(events::kStartGame), starts + 1) << "play did not start the game";
    // Play is on once the tile hangs: the player's, or the tutorial's on a tutorial level.
    ASSERT_TRUE(harness->StepUntil([&] {
      return !board->gameOver && board->activeMahjong && (board->InputAllowed() || Find<Guide>());
    }, 30.0));
    ASSERT_TRUE(harness->StepUntil([&] { return Find<level::ReadyDialog>() == nullptr; }, 2.0));
  }
  template <class T> T* Find() const { return eng::Object::FindObjectOfType<T>(); }
  // The player's own coins in a dialog that also shows a price carry a caption before them on
  // their line ("Dialog/Wallet/Caption"), so they do not read as a second price.
  void ExpectCaptionedCoins(eng::Component* dialog, eng::ui::Text* coins) const {
    ASSERT_TRUE(dialog && coins);
    eng::Object* caption = dialog->gameObject()->Find("Dialog/Wallet/Caption");
    ASSERT_TRUE(caption && caption->activeInHierarchy());
    EXPECT_EQ(caption->GetComponent<eng::ui::Text>()->text(), LocalizationManager::GetTextByTag("you_have"));
    const eng::ui::Rect said = eng::ui::RectOf(caption)->ScreenRect();
    const eng::ui::Rect at = eng::ui::RectOf(coins->gameObject())->ScreenRect();
    EXPECT_LT(said.xMax(), at.xMin());
    EXPECT_TRUE(said.yMin() < at.yMax() && at.yMin() < said.yMax()) << "on the same line";
  }
  // Presses the button at `path` under the component's object.
  void Press(eng::Component* c, const std::string& path) {
    ASSERT_TRUE(c);
    eng::Object* o = c->gameObject()->Find(path);
    ASSERT_TRUE(o) << path;
    auto* b = o->GetComponent<eng::ui::Button>();
    ASSERT_TRUE(b) << path;
    b->Press();
    harness->Step();
  }
  // The win as the goal panel announces it, with the stars the score reached.
  void Win(int stars) {
    auto* score = Find<Score>();
    ASSERT_TRUE(score);
    score->reachStar = stars;
    EventManager::Emit(events::kLevelClear, score);
  }
  // After a win: claims, presses next, and waits for the dialog that says why no level comes.
  void ClaimThenNextWithoutALevel(level::MoreLevelsDialog*& more, int& livesBefore) {
    ASSERT_TRUE(harness->StepUntil([&] { return Find<level::LevelClearDialog>() != nullptr; }, 60.0));
    auto* clear = Find<level::LevelClearDialog>();
    Press(clear, "Dialog/Reward/Claim");
    harness->StepSeconds(0.6);
    livesBefore = Lives();
    Press(clear, "Dialog/PlayNext/Next");
    ASSERT_TRUE(harness->StepUntil([&] { return (more = Find<level::MoreLevelsDialog>()) != nullptr; }, 3.0));
  }
  void Fail(const char* type) {
    FailedWrap w{type};
    EventManager::Emit(events::kLevelFailed, &w);
    harness->Step();
  }
  static int LevelNumber() {
    auto* lm = eng::Object::FindObjectOfType<LevelManager>();
    return lm ? lm->choice.level : 0;
  }
  static HealthModel& LifeModel() { return App::Instance().GetSystem<HealthSystem>().Model(); }
  static int Lives() { return LifeModel().HealthCount(); }
  static void SetLives(int n) { LifeModel().SetHealthCount(n); }
  static int Coins() { return App::Instance().CurrencyModel.Coin(); }
  static void SetCoins(int n) { App::Instance().CurrencyModel.SetCoin(n); }
  static int CatCoins() { return App::Instance().CurrencyModel.CatCoin(); }
  static GameData& Data() { return GameDataManager::Instance()->gameData; }

  std::unique_ptr<Harness> harness;
  std::unique_ptr<LoopEventLog> log;
  Board* board = nullptr;
  UIManager* ui = nullptr;
};

}  // namespace tf::test
