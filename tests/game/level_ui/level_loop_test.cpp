// One attempt of a level through its dialogs: ready, the win with its banner and the clear
// dialog's rewards, the failed and out-of-steps dialogs with their coins and lives.
#include "level_loop_fixture.h"

#include "game/level_ui/ui_effect_manager.h"

namespace tf::test {
namespace {

// The ready dialog leaves the queue in sight: its panel and ribbon cover none of the tiles
// waiting to fall (the board itself is built after play).
TEST_F(LevelLoop, ReadyDialogLeavesTheQueueInSight) {
  Open(1);
  harness->StepSeconds(1);  // the dialog's pop and the queue's entry
  auto* ready = Find<level::ReadyDialog>();
  ASSERT_TRUE(ready);
  std::vector<eng::ui::Rect> covers;
  for (const char* path : {"Dialog", "Dialog/Ribbon"}) {
    eng::Object* o = ready->gameObject()->Find(path);
    ASSERT_TRUE(o) << path;
    covers.push_back(eng::ui::RectOf(o)->ScreenRect());
  }
  int waiting = 0;
  for (auto* r : eng::Object::FindObjectsOfType<eng::SpriteRenderer>()) {
    // A tile's back picture: its whole face.
    eng::Object* parent = r->gameObject()->parent();
    if (r->gameObject()->name() != "Back" || !parent || !parent->GetComponent<Mahjong>() || !r->sprite) continue;
    eng::Vec2 min, size;
    r->LocalBounds(min, size);
    eng::Vec3 a = eng::Camera::main()->WorldToScreenPoint(r->gameObject()->TransformPoint({min.x, min.y, 0}));
    eng::Vec3 b = eng::Camera::main()->WorldToScreenPoint(r->gameObject()->TransformPoint({min.x + size.x, min.y + size.y, 0}));
    const eng::ui::Rect tile{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    ++waiting;
    for (const eng::ui::Rect& c : covers)
      EXPECT_FALSE(tile.xMin() < c.xMax() && c.xMin() < tile.xMax() && tile.yMin() < c.yMax() && c.yMin() < tile.yMax())
          << "the dialog covers a waiting tile at " << tile.xMin() << "," << tile.yMin();
  }
  EXPECT_EQ(waiting, 3) << "the queue of three";
}

TEST_F(LevelLoop, ReadyDialogStartsTheAttemptAndNothingPlaysBefore) {
  Open(1);
  harness->StepSeconds(2);
  EXPECT_TRUE(board->gameOver) << "the board must wait for play";
  EXPECT_EQ(log->Count(events::kStartGame), 0);
  Play();
  EXPECT_EQ(log->Count(events::kStartGame), 1);
}

// The life taken to start comes back with a win; a loss keeps it. Stars pay the clear.
TEST_F(LevelLoop, WinShowsTheBannerAtOnceRecordsTheLevelAndPaysByStars) {
  struct Case {
    int stars, coins, catCoins;
  };
  for (Case tc : {Case{3, 14, 3}, Case{2, 12, 2}, Case{0, 10, 1}}) {
    SCOPED_TRACE(tc.stars);
    Open(1);
    SetLives(4);  // one was spent to start
    SetCoins(0);
    Play();
    Win(tc.stars);
    harness->Step();
    EXPECT_TRUE(ui->win) << "the banner shows with the win, not after the board has played out";
    EXPECT_TRUE(ui->winRunning());
    harness->Tap({270, 500});
    EXPECT_TRUE(ui->hurrying()) << "a tap hurries the win along";
    ASSERT_TRUE(harness->StepUntil([&] { return Find<level::LevelClearDialog>() != nullptr; }, 30.0));
    EXPECT_FALSE(ui->hurrying());
    EXPECT_EQ(harness->engine().time().timeScale, 1.f);
    auto* clear = Find<level::LevelClearDialog>();
    harness->Step();
    EXPECT_EQ(Lives(), 5) << "the clear gives the life back";
    EXPECT_EQ(Data().highestLevelIndex, 2);
    EXPECT_EQ(PlayerDataStorage::GetLevelStars(1), tc.stars);
    EXPECT_EQ(clear->coinRewardLabel->text(), "+ " + std::to_string(tc.coins));
    EXPECT_EQ(clear->catCoinRewardLabel->text(), "+ " + std::to_string(tc.catCoins));
    EXPECT_EQ(clear->AdsRewardLabel->text(), "+ 100");
    Press(clear, "Dialog/Reward/Claim");
    EXPECT_EQ(Coins(), tc.coins);
    EXPECT_EQ(CatCoins(), 0) << "cat coins come 500 ms later";
    harness->StepSeconds(0.6);
    EXPECT_EQ(CatCoins(), tc.catCoins);
    EXPECT_TRUE(clear->playNextContent->activeSelf());
    Press(clear, "Dialog/PlayNext/Next");
    ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kNextLevel) == 1; }, 3.0));
    EXPECT_EQ(Lives(), 4) << "the next level takes a life";
    ASSERT_TRUE(harness->StepUntil([&] { return Find<level::ReadyDialog>() != nullptr; }, 3.0));
    EXPECT_EQ(LevelNumber(), 2);
    TearDown();
    SetUp();
  }
}

TEST_F(LevelLoop, TheAdvertBonusIsNeverGivenWhenNoAdvertCanBeShown) {
  Open(1);
  Play();
  SetCoins(0);
  Win(3);
  ASSERT_TRUE(harness->StepUntil([&] { return Find<level::LevelClearDialog>() != nullptr; }, 30.0));
  auto* clear = Find<level::LevelClearDialog>();
  Press(clear, "Dialog/Reward/Advert");
  harness->StepSeconds(1);
  EXPECT_EQ(Coins(), 0);
  EXPECT_TRUE(clear->rewardContent->activeSelf()) << "the reward panel stays for the plain claim";
}

// Coins revive a full board; too few coins change nothing and the dialog stays.
TEST_F(LevelLoop, FailedDialogRevivesForCoinsOnlyWhenTheyCoverIt) {
  struct Case {
    int coins;
    bool revived;
  };
  for (Case tc : {Case{300, true}, Case{100, true}, Case{99, false}}) {
    SCOPED_TRACE(tc.coins);
    Open(1);
    Play();
    SetCoins(tc.coins);
    Fail(FailedWrap::kFullStack);
    auto* failed = Find<level::LevelFailedDialog>();
    ASSERT_TRUE(failed);
    Press(failed, "Dialog/UseCoin");
    harness->StepSeconds(1);
    EXPECT_EQ(log->Count(events::kReviveGame), tc.revived ? 1 : 0);
    EXPECT_EQ(Coins(), tc.revived ? tc.coins - 100 : tc.coins);
    EXPECT_EQ(Find<level::LevelFailedDialog>() != nullptr, !tc.revived);
    // The advert revive is refused here (none can be shown): nothing happens.
    if (!tc.revived) {
      Press(failed, "Dialog/Revive");
      harness->StepSeconds(1);
      EXPECT_EQ(log->Count(events::kReviveGame), 0);
    }
    TearDown();
    SetUp();
  }
}

// Out of steps: the price is red when the coins do not cover it, and buying then spends
// nothing; with enough, five steps come back.
TEST_F(LevelLoop, StepOutDialogSellsFiveStepsForAHundredCoins) {
  for (int coins : {99, 100}) {
    SCOPED_TRACE(coins);
    Open(1);
    Play();
    SetCoins(coins);
    int recovered = 0;
    eng::Lifetime probe;
    EventManager::On(events::kRecoverStep, &probe, "probe", [&](EventParam p) {
      if (auto* w = p.As<IntParamWrap>()) recovered = w->value;
    });
    Fail(FailedWrap::kStepOut);
    auto* out = Find<level::LevelStepOutDialog>();
    ASSERT_TRUE(out);
    harness->Step();
    bool red = out->buyLabel->color().g < 0.5f;
    EXPECT_EQ(red, coins < 100);
    EXPECT_EQ(out->currentCoinLabel->text(), std::to_string(coins));
    ExpectCaptionedCoins(out, out->currentCoinLabel);
    EXPECT_FALSE(out->FreeButton->gameObject()->activeSelf()) << "no advert is ready";
    Press(out, "Dialog/Buy");
    harness->StepSeconds(1);
    EXPECT_EQ(recovered, coins >= 100 ? 5 : 0);
    EXPECT_EQ(Coins(), coins >= 100 ? 0 : coins);
    EventManager::Off(events::kRecoverStep, &probe, "probe");
    TearDown();
    SetUp();
  }
}

// Each retry is paid with a life; without one the shop for lives is asked for and the dialog
// stays. A failure type the dialogs do not know opens nothing.
TEST_F(LevelLoop, RetriesArePaidWithALife) {
  struct Case {
    const char* failure;
    const char* dialogButton;
    int lives;
  };
  for (Case tc : {Case{FailedWrap::kFullStack, "Dialog/Restart", 1}, Case{FailedWrap::kFullStack, "Dialog/Restart", 0},
                  Case{FailedWrap::kStepOut, "Dialog/Restart", 1}, Case{FailedWrap::kStepOut, "Dialog/Restart", 0}}) {
    SCOPED_TRACE(std::string(tc.failure) + " lives " + std::to_string(tc.lives));
    Open(1);
    Play();
    SetLives(tc.lives);
    Fail(tc.failure);
    level::Dialog* d = Find<level::LevelFailedDialog>();
    if (!d) d = Find<level::LevelStepOutDialog>();
    ASSERT_TRUE(d);
    Press(d, tc.dialogButton);
    harness->StepSeconds(1);
    EXPECT_EQ(log->Count(events::kRestartLevel), tc.lives > 0 ? 1 : 0);
    EXPECT_EQ(log->Count(events::kBuyHealth), tc.lives > 0 ? 0 : 1);
    EXPECT_EQ(Lives(), tc.lives > 0 ? tc.lives - 1 : 0);
    if (tc.lives > 0) EXPECT_TRUE(harness->StepUntil([&] { return Find<level::ReadyDialog>() != nullptr; }, 3.0));
    else EXPECT_TRUE(d->gameObject()->activeSelf());
    TearDown();
    SetUp();
  }
  Open(1);
  Play();
  Fail("somethingElse");
  EXPECT_FALSE(Find<level::LevelFailedDialog>());
  EXPECT_FALSE(Find<level::LevelStepOutDialog>());
}

}  // namespace
}  // namespace tf::test

namespace tf::test {
namespace {

eng::Vec2 CellOnScreen(Board* b, int row, int col) {
  eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(b->GetPositionOfBoard(row, col));
  return {s.x, s.y};
}

// Level 1's two pages: the hand over the cell to drop into, shown a second after the page;
// presses elsewhere go nowhere; a tap on the target drops the hanging tile into that column
// as a real move; the second page frames its cells; the last tap gives the board back.
TEST_F(LevelLoop, TutorialPagesGuideTheFirstDropsIntoTheirColumns) {
  Open(1);
  Play();
  Guide* g = nullptr;
  ASSERT_TRUE(harness->StepUntil([&] { return (g = Find<Guide>()) != nullptr; }, 2.0)) << "no tutorial on level 1";
  EXPECT_EQ(g->index, 0);
  EXPECT_EQ(g->description->text(), LocalizationManager::GetTextByTag("guide_drag_tile"));
  EXPECT_FALSE(g->clickToSkip);
  EXPECT_FALSE(g->targetShown()) << "the hand waits a second";
  harness->StepSeconds(1.1);
  ASSERT_TRUE(g->targetShown());
  harness->Step();
  auto* target = g->pointerButton->gameObject()->GetComponent<eng::ui::RectTransform>();
  EXPECT_TRUE(target->ContainsScreenPoint(CellOnScreen(board, 2, 3))) << "the target sits over cell (2, 3)";

  // A press on another column is the overlay's, not the board's.
  int steps = Find<Score>()->allStep;
  harness->Drag(CellOnScreen(board, 8, 3), CellOnScreen(board, 8, 0));
  harness->StepSeconds(1);
  EXPECT_EQ(Find<Score>()->allStep, steps);
  EXPECT_EQ(board->mahjongs.Get(2, 0), nullptr);

  const MahjongTypes kind = board->activeMahjong->mahjongTypes;
  const int number = board->activeMahjong->number;
  harness->Tap(CellOnScreen(board, 2, 3));
  g->GuideButtonClick();  // a second tap while the move runs is ignored
  ASSERT_TRUE(harness->StepUntil([&] { return g->index == 1; }, 5.0)) << "the drop did not lead to page 2";
  EXPECT_EQ(Find<Score>()->allStep, steps + 1) << "one real move";
  Mahjong* landed = board->mahjongs.Get(2, 3);
  ASSERT_TRUE(landed) << "the tile went into the target's column";
  EXPECT_EQ(landed->mahjongTypes, kind);
  EXPECT_EQ(landed->number, number);

  // Page 2 frames its two cells, with frames made for it; the board waits again.
  EXPECT_EQ(g->description->text(), LocalizationManager::GetTextByTag("guide_match_three"));
  ASSERT_EQ(g->highlights.size(), 2u);
  EXPECT_EQ(g->framesMade(), 2);
  harness->Step();
  ASSERT_EQ(Find<Guide>(), g) << "the tutorial went on page 2";
  ASSERT_EQ(g->index, 1);
  ASSERT_EQ(g->highlights.size(), 2u);
  // The two equal tiles the next one joins: the one just dropped and the one under it.
  const int framedRows[] = {1, 2};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(g->highlights[i]) << "frame " << i << " is gone";
    auto* frame = g->highlights[i]->GetComponent<eng::ui::RectTransform>();
    EXPECT_TRUE(frame->ContainsScreenPoint(CellOnScreen(board, framedRows[i], 3))) << "frame " << i;
  }
  EXPECT_FALSE(board->ready);
  harness->StepSeconds(1.1);
  target = g->pointerButton->gameObject()->GetComponent<eng::ui::RectTransform>();
  EXPECT_TRUE(target->ContainsScreenPoint(CellOnScreen(board, 2, 4))) << "the target sits over cell (2, 4)";
  const int scoreBefore = Find<Score>()->scoreValue;
  harness->Tap(CellOnScreen(board, 2, 4));
  ASSERT_TRUE(harness->StepUntil([&] { return Find<Guide>() == nullptr; }, 5.0)) << "the last page did not close";
  EXPECT_EQ(Find<Score>()->allStep, steps + 2);
  // The guided drop made the match it teaches: the three tiles are gone and scored.
  for (auto [r, c] : {std::pair{1, 3}, std::pair{2, 3}, std::pair{2, 4}})
    EXPECT_EQ(board->mahjongs.Get(r, c), nullptr) << "(" << r << ", " << c << ") was not cleared";
  EXPECT_GT(Find<Score>()->scoreValue, scoreBefore);
  EXPECT_TRUE(harness->StepUntil([&] { return board->InputAllowed() && board->activeMahjong; }, 5.0))
      << "the board is the player's again";
}

// Level 1's first page says to drag the tile, so a mouse drag of the hanging tile is the move
// when it lets go over the target's column. The tile follows the drag; let go over another
// column, nothing drops and the tile goes back. Page 2 takes a press on the target that moves.
TEST_F(LevelLoop, TutorialTakesTheDragItAsksFor) {
  Open(1);
  Play();
  Guide* g = nullptr;
  ASSERT_TRUE(harness->StepUntil([&] { return (g = Find<Guide>()) != nullptr; }, 2.0));
  harness->StepSeconds(1.1);
  ASSERT_TRUE(g->targetShown());
  eng::Handle<Mahjong> tile = board->activeMahjong;
  ASSERT_TRUE(tile);
  const int startCol = tile->col;
  auto tileOnScreen = [&] {
    eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(tile->object()->position());
    return eng::Vec2{s.x, s.y};
  };
  const int steps = Find<Score>()->allStep;

  // Over column 0 and let go there.
  const eng::Vec2 from = tileOnScreen();
  harness->PointerDown(from);
  harness->Step();
  for (eng::Vec2 at : {from + eng::Vec2{-30, 40}, CellOnScreen(board, 6, 0), CellOnScreen(board, 5, 0)}) {
    harness->PointerMove(at);
    harness->Step();
  }
  harness->StepSeconds(0.3);
  EXPECT_EQ(tile->col, 0) << "the tile follows the drag";
  harness->PointerUp(CellOnScreen(board, 5, 0));
  harness->StepSeconds(1);
  EXPECT_EQ(Find<Score>()->allStep, steps) << "a drop outside the target's column";
  EXPECT_EQ(board->mahjongs.Get(2, 0), nullptr);
  EXPECT_EQ(g->index, 0);
  EXPECT_EQ(tile->col, startCol) << "the tile went back";
  EXPECT_TRUE(g->targetShown());

  // Over column 0 again, then into the target's column, let go low on the board.
  harness->PointerDown(tileOnScreen());
  harness->Step();
  for (eng::Vec2 at : {CellOnScreen(board, 8, 0), CellOnScreen(board, 7, 3), CellOnScreen(board, 5, 3)}) {
    harness->PointerMove(at);
    harness->Step();
  }
  harness->PointerUp(CellOnScreen(board, 5, 3));
  ASSERT_TRUE(harness->StepUntil([&] { return g->index == 1; }, 5.0)) << "the drag did not play the page";
  EXPECT_EQ(Find<Score>()->allStep, steps + 1) << "one real move";
  EXPECT_TRUE(board->mahjongs.Get(2, 3)) << "the tile went into the target's column";

  // Page 2: the press lands on the target and moves before it lets go.
  harness->StepSeconds(1.1);
  ASSERT_TRUE(g->targetShown());
  harness->Drag(CellOnScreen(board, 2, 4), CellOnScreen(board, 0, 4));
  ASSERT_TRUE(harness->StepUntil([&] { return Find<Guide>() == nullptr; }, 5.0)) << "the last page did not close";
  EXPECT_EQ(Find<Score>()->allStep, steps + 2);
  EXPECT_EQ(board->mahjongs.Get(2, 3), nullptr) << "the match the page teaches was made";
}

// A page without a target (level 4) frames its cells and turns on a tap (or a swipe) anywhere;
// Esc on a tutorial skips it.
TEST_F(LevelLoop, TutorialPageWithoutATargetTurnsOnATapAnywhere) {
  Open(4);
  Play();
  Guide* g = nullptr;
  ASSERT_TRUE(harness->StepUntil([&] { return (g = Find<Guide>()) != nullptr; }, 2.0));
  EXPECT_TRUE(g->clickToSkip);
  EXPECT_FALSE(g->pointerButton->gameObject()->activeSelf());
  EXPECT_EQ(g->highlights.size(), 3u);
  EXPECT_TRUE(g->wrap->Find("Panel/Hint")->activeSelf());
  const int steps = Find<Score>()->allStep;
  harness->Tap({270, 300});
  ASSERT_TRUE(harness->StepUntil([&] { return Find<Guide>() == nullptr; }, 2.0));
  EXPECT_EQ(Find<Score>()->allStep, steps) << "turning a page is no move";
  EXPECT_TRUE(board->ready);

  // A swipe turns it as well, and drops nothing.
  TearDown();
  SetUp();
  Open(4);
  Play();
  ASSERT_TRUE(harness->StepUntil([&] { return Find<Guide>() != nullptr; }, 2.0));
  harness->Drag({270, 300}, {100, 500});
  ASSERT_TRUE(harness->StepUntil([&] { return Find<Guide>() == nullptr; }, 2.0)) << "a swipe did not turn the page";
  EXPECT_EQ(Find<Score>()->allStep, steps);

  TearDown();
  SetUp();
  Open(1);
  Play();
  ASSERT_TRUE(harness->StepUntil([&] { return Find<Guide>() != nullptr; }, 2.0));
  harness->engine().input().QueueKey(eng::keys::Escape, true);
  ASSERT_TRUE(harness->StepUntil([&] { return Find<Guide>() == nullptr; }, 2.0));
  EXPECT_EQ(Find<SettingMenu>(), nullptr) << "Esc closed the tutorial, it did not open the menu";
  EXPECT_TRUE(board->ready);
}

}  // namespace
}  // namespace tf::test

namespace tf::test {
namespace {

// After the last shipped level: a message that more are coming and the way home, with the
// last level's progress kept.
TEST_F(LevelLoop, PastTheLastLevelMoreAreComingAndTheWayHome) {
  const int last = 200;
  ASSERT_FALSE(LevelManager::LevelFile(last).empty());
  ASSERT_TRUE(LevelManager::LevelFile(last + 1).empty()) << "update the test: more levels ship now";
  Open(last);
  Play();
  Win(2);
  level::MoreLevelsDialog* more = nullptr;
  int lives = 0;
  ClaimThenNextWithoutALevel(more, lives);
  ASSERT_TRUE(more);
  EXPECT_EQ(more->messageLabel->text(), LocalizationManager::GetTextByTag("more_levels_coming", std::to_string(last)));
  EXPECT_EQ(more->titleLabel->text(), LocalizationManager::GetTextByTag("more_levels_title"));
  EXPECT_EQ(LevelNumber(), last) << "the scene stays on the last real level";
  EXPECT_EQ(Data().highestLevelIndex, last + 1);
  EXPECT_EQ(Lives(), lives) << "no life is spent on a level that does not exist";
  Press(more, "Dialog/Home");
  EXPECT_TRUE(harness->StepUntil([&] { return harness->engine().scenes().IsLoaded(level::kHomeSceneName); }, 3.0));
}

// A next level whose file is damaged is no end of the levels: the dialog says it cannot be
// played, no life is paid for it, and the way home keeps the progress.
TEST_F(LevelLoop, ADamagedNextLevelSaysSoAndCostsNoLife) {
  AssetsWith assets(AssetsWith::Files{{"Levels/2.json", "{\"row\": 3, \"col\": "}});
  HarnessOptions o;
  o.assetDir = assets.path();
  Start(o);
  Open(1);
  Play();
  Win(3);
  level::MoreLevelsDialog* more = nullptr;
  int lives = 0;
  ClaimThenNextWithoutALevel(more, lives);
  ASSERT_TRUE(more);
  EXPECT_EQ(more->messageLabel->text(), LocalizationManager::GetTextByTag("level_broken", "2"));
  EXPECT_EQ(more->titleLabel->text(), LocalizationManager::GetTextByTag("level_broken_title"));
  EXPECT_EQ(Lives(), lives) << "no life is spent on a level that cannot be played";
  EXPECT_EQ(Data().highestLevelIndex, 2);
  Press(more, "Dialog/Home");
  EXPECT_TRUE(harness->StepUntil([&] { return harness->engine().scenes().IsLoaded(level::kHomeSceneName); }, 3.0));
  TearDown();  // before its assets go
}

// With its ready dialog's template damaged the level does not wait for a play button that is
// not there: it starts by itself.
TEST_F(LevelLoop, ADamagedReadyDialogStartsTheLevelWithoutIt) {
  AssetsWith assets(AssetsWith::Files{{"Dialogs/ReadyDialog.layout.json", "{\"name\": "}});
  HarnessOptions o;
  o.assetDir = assets.path();
  Start(o);
  ASSERT_TRUE(StartGame(harness->engine(), kLevelSceneName, LevelChoice::Number(1)));
  // The tile hangs for the player (on level 1, under the tutorial's hand).
  ASSERT_TRUE(harness->StepUntil([&] {
    return (board = Find<Board>()) && !board->gameOver && board->activeMahjong && (board->InputAllowed() || Find<Guide>());
  }, 10.0)) << "the level never started";
  EXPECT_EQ(log->Count(events::kStartGame), 1);
  EXPECT_EQ(Find<level::ReadyDialog>(), nullptr);
  TearDown();  // before its assets go
}

// Enter takes the free way on: claim, then the next level; on the menu it resumes. It
// never spends on the failed dialog.
TEST_F(LevelLoop, EnterClaimsThenGoesOnAndNeverSpendsOnAFailure) {
  auto enter = [&] {
    harness->engine().input().QueueKey(eng::keys::Return, true);
    harness->Step();
    harness->engine().input().QueueKey(eng::keys::Return, false);
    harness->Step();
  };
  Open(1);
  SetLives(4);
  SetCoins(0);
  Play();
  Win(3);
  ASSERT_TRUE(harness->StepUntil([&] { return Find<level::LevelClearDialog>() != nullptr; }, 60.0));
  harness->StepSeconds(1);
  enter();
  EXPECT_EQ(Coins(), 14);
  enter();  // before the next panel shows: nothing
  EXPECT_EQ(log->Count(events::kNextLevel), 0);
  harness->StepSeconds(0.6);
  enter();
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kNextLevel) == 1; }, 3.0));
  ASSERT_TRUE(harness->StepUntil([&] { return Find<level::ReadyDialog>() != nullptr; }, 3.0));
  Play();
  EventManager::Emit(events::kSettingMenu);
  harness->StepSeconds(0.5);
  ASSERT_TRUE(Find<SettingMenu>());
  enter();
  harness->StepSeconds(0.5);
  EXPECT_FALSE(Find<SettingMenu>()) << "Enter resumes";
  SetCoins(500);
  const int lives = Lives();
  Fail(FailedWrap::kFullStack);
  harness->StepSeconds(0.5);
  ASSERT_TRUE(Find<level::LevelFailedDialog>());
  enter();
  harness->StepSeconds(0.5);
  EXPECT_TRUE(Find<level::LevelFailedDialog>());
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(Lives(), lives);
}

// The claim's "+ N" notices float where the dialog puts them: never over its score, statistics
// or buttons, and a later one never covers an earlier one.
// The stars shown over the clear dialog sit between its title and its score, covering neither.
TEST_F(LevelLoop, ClearStarsLeaveTheTitleAndTheScoreReadable) {
  Open(1);
  SetLives(4);
  Play();
  Win(3);
  ASSERT_TRUE(harness->StepUntil([&] { return Find<level::LevelClearDialog>() != nullptr; }, 60.0));
  auto* effect = Find<StarEffect>();
  ASSERT_TRUE(effect);
  ASSERT_TRUE(harness->StepUntil([&] { return effect->revealed == 3; }, 5.0));
  harness->StepSeconds(1);  // the last star's pop
  auto* clear = Find<level::LevelClearDialog>();
  for (const char* path : {"Dialog/Ribbon/Title", "Dialog/Score"}) {
    const eng::ui::Rect text = eng::ui::RectOf(clear->gameObject()->Find(path))->ScreenRect();
    for (auto* star : effect->stars) {
      ASSERT_TRUE(star);
      const eng::ui::Rect r = eng::ui::RectOf(star->gameObject())->ScreenRect();
      EXPECT_FALSE(r.xMin() < text.xMax() && text.xMin() < r.xMax() && r.yMin() < text.yMax() && text.yMin() < r.yMax())
          << "a star covers " << path;
    }
  }
}

TEST_F(LevelLoop, ClaimNoticesFloatClearOfWhatTheClearDialogShows) {
  Open(1);
  SetLives(4);
  Play();
  Win(3);
  ASSERT_TRUE(harness->StepUntil([&] { return Find<level::LevelClearDialog>() != nullptr; }, 60.0));
  harness->StepSeconds(1);  // the dialog's pop
  auto* clear = Find<level::LevelClearDialog>();
  Press(clear, "Dialog/Reward/Claim");
  auto overlap = [](const eng::ui::Rect& a, const eng::ui::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
  };
  size_t most = 0;
  for (int f = 0; f < 60 * 4; ++f) {
    std::vector<AddItemTips*> notices = eng::Object::FindObjectsOfType<AddItemTips>();
    most = std::max(most, notices.size());
    std::vector<eng::Object*> shown;
    for (auto* t : clear->gameObject()->GetComponentsInChildren<eng::ui::Text>())
      if (!t->text().empty()) shown.push_back(t->gameObject());
    for (auto* b : clear->gameObject()->GetComponentsInChildren<eng::ui::Button>()) shown.push_back(b->gameObject());
    for (size_t i = 0; i < notices.size(); ++i) {
      eng::Object* n = notices[i]->gameObject();
      ASSERT_TRUE(n->IsChildOf(clear->gameObject())) << "the notice is not drawn with the dialog";
      const eng::ui::Rect r = eng::ui::RectOf(n)->ScreenRect();
      for (eng::Object* o : shown)
        if (!o->IsChildOf(n))
          EXPECT_FALSE(overlap(r, eng::ui::RectOf(o)->ScreenRect())) << "a notice covers " << o->name() << " at frame " << f;
      for (size_t j = i + 1; j < notices.size(); ++j)
        EXPECT_FALSE(overlap(r, eng::ui::RectOf(notices[j]->gameObject())->ScreenRect())) << "notices overlap at frame " << f;
    }
    harness->Step();
  }
  EXPECT_EQ(most, 2u) << "coins and cat coins each get a notice";
  EXPECT_TRUE(eng::Object::FindObjectsOfType<AddItemTips>().empty()) << "the notices remove themselves";
}

}  // namespace
}  // namespace tf::test
