// The player's controls in a level: the booster bar (arm, cancel, spend only when applied,
// an empty one asks the shop), the keyboard, Esc and the in-level menu, the theme dialog.
#include <fstream>

#include <nlohmann/json.hpp>

#include "level_loop_fixture.h"

namespace tf::test {
namespace {

eng::Vec2 CellOnScreen(Board* b, int row, int col) {
  eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(b->GetPositionOfBoard(row, col));
  return {s.x, s.y};
}

nlohmann::json SavedGame(const std::string& dataDir) {
  std::ifstream in(dataDir + "/gamesave.dat");
  nlohmann::json j = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  return j.is_object() ? j : nlohmann::json::object();
}

int SavedBoosterCount(const std::string& dataDir, BoostType kind) {
  nlohmann::json j = SavedGame(dataDir);
  if (!j.is_object() || !j.contains("boosterData")) return -1;
  for (const auto& b : j["boosterData"])
    if (b.value("type", -1) == (int)kind) return b.value("count", -1);
  return -1;
}

void KeyPress(Harness& h, int key) {
  h.engine().input().QueueKey(key, true);
  h.Step();
  h.engine().input().QueueKey(key, false);
  h.Step();
}

class LevelControls : public LevelLoop {
 protected:
  GameBottom* Bar() { return Find<GameBottom>(); }
  static constexpr const char* kButtons[] = {"Bomb", "MissileH", "MissileV", "Hammer"};
};

// A new player's bar shows 0 everywhere; a tap on any of them
// asks the shop for that booster and arms nothing.
TEST_F(LevelControls, FirstLevelEverShowsNoBoostersAndAnEmptyOneAsksTheShop) {
  Open(2);
  Play();
  GameBottom* bar = Bar();
  ASSERT_TRUE(bar);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kButtons[i]);
    EXPECT_EQ(bar->CountText(i), "0");
    Press(bar, kButtons[i]);
    EXPECT_EQ(log->Count(events::kBuyBooster), i + 1);
    EXPECT_EQ(ui->lastShopRequest.boosterType, GameBottom::types[i]);
    EXPECT_FALSE(board->IsBoosterMode());
    EXPECT_TRUE(bar->boostReady);
  }
}

// With two bombs: arming and cancelling are free, a second booster's tap (or Esc) only cancels
// the armed one, and an applied bomb costs exactly one, says so once and is saved.
TEST_F(LevelControls, ABoosterIsPaidOnlyWhenTheBoardAppliesIt) {
  Open(2);
  Play();
  GameBottom* bar = Bar();
  ASSERT_TRUE(bar);
  Data().boosterData = {{BoostType::Bomb, 2}, {BoostType::MissileH, 0}, {BoostType::MissileV, 0}, {BoostType::Hammer, 1}};
  bar->ShowCounts();

  Press(bar, "Bomb");
  EXPECT_TRUE(board->IsBoosterMode());
  EXPECT_EQ(board->GetCurrentBoostType(), BoostType::Bomb);
  Press(bar, "Hammer");
  EXPECT_FALSE(board->IsBoosterMode()) << "the other booster's tap cancels";
  EXPECT_TRUE(bar->boostReady);
  EXPECT_EQ(bar->CountText(0), "2");
  EXPECT_EQ(bar->CountText(3), "1") << "and the hammer is not armed";
  EXPECT_EQ(log->Count(events::kUseBooster), 0);
  Press(bar, "Bomb");
  Press(bar, "Bomb");
  EXPECT_FALSE(board->IsBoosterMode()) << "a second tap on the armed one cancels it too";
  Press(bar, "Bomb");
  KeyPress(*harness, eng::keys::Escape);
  EXPECT_FALSE(board->IsBoosterMode()) << "Esc takes the armed one back";
  EXPECT_TRUE(bar->boostReady);
  harness->StepSeconds(0.5);
  EXPECT_FALSE(Find<SettingMenu>()) << "and opens no menu while doing so";

  Press(bar, "Bomb");
  ASSERT_TRUE(board->IsBoosterMode());
  harness->Tap(CellOnScreen(board, 0, 3));
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kUseBooster) > 0; }, 5.0)) << "the bomb was not applied";
  harness->StepSeconds(1);
  EXPECT_EQ(log->Count(events::kUseBooster), 1);
  EXPECT_EQ(bar->CountText(0), "1");
  EXPECT_EQ(SavedBoosterCount(harness->dataDir(), BoostType::Bomb), 1);
  EXPECT_FALSE(board->IsBoosterMode());
  EXPECT_TRUE(bar->boostReady);
}

// Left, left, Space: the hanging tile lands two columns to the left of where it hung.
TEST_F(LevelControls, KeyboardDropsInTheColumnThePlayerChose) {
  Open(2);
  Play();
  const int start = board->activeMahjong->col;
  const int dir = start >= 2 ? -1 : 1;
  const int want = start + 2 * dir;
  const auto before = board->Snapshot();
  int height = 0;
  while (height < before.rows() && !before.At(height, want).empty()) ++height;
  const int steps = Find<Score>()->allStep;
  for (int i = 0; i < 2; ++i) KeyPress(*harness, dir < 0 ? eng::keys::Left : eng::keys::Right);
  EXPECT_EQ(board->activeMahjong->col, want);
  KeyPress(*harness, eng::keys::Space);
  ASSERT_TRUE(harness->StepUntil([&] { return Find<Score>()->allStep == steps + 1; }, 5.0));
  EXPECT_NE(board->mahjongs.Get(height, want), nullptr) << "the tile is in column " << want;
}

// Esc opens the menu and pauses the board; Esc again closes it. The menu's restart costs a
// life (none: the shop for lives, the menu stays); its hint switch is saved; its themes
// button leads to the theme dialog.
TEST_F(LevelControls, EscAndTheInLevelMenu) {
  Open(2);
  Play();
  KeyPress(*harness, eng::keys::Escape);
  SettingMenu* menu = Find<SettingMenu>();
  ASSERT_TRUE(menu) << "Esc opens the menu";
  EXPECT_FALSE(board->ready) << "the menu pauses the level";
  KeyPress(*harness, eng::keys::Escape);
  EXPECT_FALSE(Find<SettingMenu>());
  EXPECT_TRUE(board->ready);

  const bool hint = Data().disableShowNumberHit;
  EventManager::Emit(events::kSettingMenu);
  harness->Step();
  ASSERT_TRUE(menu = Find<SettingMenu>());
  Press(menu, "Menu/Hint/Button");
  EXPECT_NE(Data().disableShowNumberHit, hint);
  EXPECT_EQ(SavedGame(harness->dataDir()).value("disableShowNumberHit", hint), !hint) << "saved at once";

  SetLives(0);
  Press(menu, "Menu/Restart");
  EXPECT_EQ(log->Count(events::kBuyHealth), 1);
  EXPECT_EQ(log->Count(events::kRestartLevel), 0);
  EXPECT_TRUE(Find<SettingMenu>()) << "no life: the menu stays";
  SetLives(1);
  Press(menu, "Menu/Restart");
  EXPECT_EQ(log->Count(events::kRestartLevel), 1);
  EXPECT_EQ(Lives(), 0);
  ASSERT_TRUE(harness->StepUntil([&] { return Find<level::ReadyDialog>() != nullptr; }, 3.0));
  EXPECT_FALSE(Find<SettingMenu>());

  Play();
  EventManager::Emit(events::kSettingMenu);
  harness->Step();
  Press(Find<SettingMenu>(), "Menu/Themes");
  harness->Step();
  EXPECT_FALSE(Find<SettingMenu>());
  EXPECT_TRUE(Find<ThemeDialog>()) << "the themes button opens the theme dialog";
}

// Unlocks count from the highest level reached ("at least"); the tile theme sets the game
// mode, a background never does; a locked one changes nothing; closing saves the choice.
TEST_F(LevelControls, ThemeDialogUnlocksByLevelAndTheTileThemeSetsTheGameMode) {
  Open(2);
  Play();
  // The shipped table: tile themes from levels 1, 4, 9, 16; backgrounds from 1, 3, 7, 12.
  const ThemeConfig config = ThemeConfig::Load();
  ASSERT_EQ(config.face_unlock_levels, (std::vector<int>{1, 4, 9, 16}));
  ASSERT_EQ(config.bg_unlock_levels, (std::vector<int>{1, 3, 7, 12}));
  Data().highestLevelIndex = 4;
  Data().themeIndex = 1;
  Data().themeBGIndex = 1;
  Data().gameMode = 1;
  EventManager::Emit(events::kShowThemeDialog);
  harness->Step(2);
  ThemeDialog* d = Find<ThemeDialog>();
  ASSERT_TRUE(d);
  EXPECT_FALSE(board->ready) << "the theme dialog pauses the level";
  struct Case {
    bool face;
    int theme;
    int wantTheme, wantBg, wantMode;
  };
  const Case cases[] = {
      {true, 2, 2, 1, 2},   // unlocked exactly at its level; another rule set
      {true, 3, 2, 1, 2},   // locked until level 9: nothing changes
      {false, 2, 2, 2, 2},  // a background never changes the rules
      {false, 3, 2, 2, 2},  // locked until level 7
      {true, 1, 1, 2, 1},   // theme 1 plays the first rules again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face ? "tile " : "background ") + std::to_string(c.theme));
    if (c.face) d->SwitchTheme(c.theme);
    else d->SwitchBGTheme(c.theme);
    EXPECT_EQ(Data().themeIndex, c.wantTheme);
    EXPECT_EQ(Data().themeBGIndex, c.wantBg);
    EXPECT_EQ(Data().gameMode, c.wantMode);
    for (int t = 1; t <= (int)d->themeButtons.size(); ++t)
      EXPECT_EQ(d->themeButtons[t - 1]->gameObject()->Find("Select")->activeSelf(), t == Data().themeIndex);
  }
  EXPECT_EQ(SavedGame(harness->dataDir()).value("selectedTheme", false), false) << "nothing is saved before closing";
  d->CloseDialog();
  harness->StepSeconds(1);
  EXPECT_FALSE(Find<ThemeDialog>());
  EXPECT_TRUE(board->ready);
  nlohmann::json saved = SavedGame(harness->dataDir());
  EXPECT_EQ(saved.value("selectedTheme", false), true);
  EXPECT_EQ(saved.value("themeIndex", 0), 1);
  EXPECT_EQ(saved.value("themeBGIndex", 0), 2);
  EXPECT_EQ(saved.value("gameMode", 0), 1);
}

// Level 3 unlocks background 2 and offers it: Enter takes it ("Use it"), Esc keeps the current
// one; either way the level goes on.
TEST_F(LevelControls, NewThemeDialogTakesEnterAsUseAndEscAsKeep) {
  for (int key : {eng::keys::Return, eng::keys::Escape}) {
    SCOPED_TRACE(key == eng::keys::Return ? "Enter" : "Esc");
    Open(3);
    Data().themeBGIndex = 1;
    Press(Find<level::ReadyDialog>(), "Dialog/Play");
    ASSERT_TRUE(harness->StepUntil([&] { return Find<NewThemeDialog>() != nullptr; }, 30.0)) << "no new-theme dialog";
    harness->StepSeconds(0.5);
    KeyPress(*harness, key);
    ASSERT_TRUE(harness->StepUntil([&] { return Find<NewThemeDialog>() == nullptr; }, 2.0));
    EXPECT_EQ(Data().themeBGIndex, key == eng::keys::Return ? 2 : 1);
    EXPECT_EQ(SavedGame(harness->dataDir()).value("themeBGIndex", 0), Data().themeBGIndex) << "saved";
    EXPECT_TRUE(harness->StepUntil([&] { return board->InputAllowed(); }, 2.0)) << "the level goes on";
    EXPECT_FALSE(Find<SettingMenu>());
    TearDown();
    SetUp();
  }
}

// The theme dialog's tabs show which page is open: the other tab is faded, and pressing it
// swaps the pages and the marks.
TEST_F(LevelControls, ThemeDialogMarksTheOpenTab) {
  Open(2);
  Play();
  EventManager::Emit(events::kShowThemeDialog);
  harness->Step(2);
  ThemeDialog* d = Find<ThemeDialog>();
  ASSERT_TRUE(d && d->faceTab && d->bgTab);
  // It opens on the tiles; then each tab in turn.
  for (int i = 0; i < 3; ++i) {
    const bool bg = i == 1;
    SCOPED_TRACE(bg ? "backgrounds" : "tiles");
    if (i > 0) Press(d, bg ? "Dialog/BgTab" : "Dialog/FaceTab");
    EXPECT_EQ(d->bgContent->activeSelf(), bg);
    EXPECT_EQ(d->faceContent->activeSelf(), !bg);
    EXPECT_EQ(d->faceTab->color() == eng::Color::White(), !bg) << "the open tab is drawn plain";
    EXPECT_EQ(d->bgTab->color() == eng::Color::White(), bg);
    EXPECT_NE(d->faceTab->color(), d->bgTab->color());
  }
}

}  // namespace
}  // namespace tf::test
