/*
 * Implements the dialogs around a level: its introduction, the win, the two ways of losing, and
 * the notice when a level cannot be opened. They share an opening and closing animation from the
 * base class. Most buttons set a one-time flag, pay a life or coins where needed, and hand a
 * sequence to RunAction; that sequence closes the dialog, and restarts or level changes are
 * announced only after the close. Ads, rewards, lives and records go through the level services.
 */
#include "game/level_ui/level_dialog.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/layout/properties.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/app/scene_manager.h"
#include "game/board/level_manager.h"
#include "game/board/score.h"
#include "game/level_ui/goal.h"
#include "game/level_ui/level_services.h"
#include "game/level_ui/ui_effect_manager.h"
#include "game/level_ui/ui_manager.h"
#include "game/toolkit/audio/audio_player.h"
#include "game/toolkit/dialog/floating_window.h"
#include "game/toolkit/localization/localization_manager.h"

namespace tf::level {

using eng::Object;
using eng::Seq;
namespace svc = level_services;

// Gives 0 when the scene has no level manager.
int CurrentLevelNumber() {
  auto* lm = Object::FindObjectOfType<LevelManager>();
  return lm ? lm->choice.level : 0;
}

// Number 12 gives "12". Number 0 gives the level's name, or "0" when there is no level or its name
// is empty.
std::string LevelTitle(int number, const Level* level) {
  // A level file has no number: it goes by its name.
  if (number <= 0 && level && !level->name.empty()) return level->name;
  return std::to_string(number);
}

// On false the request to buy a life has already been sent. Callers then return before setting
// their one-time flag, so the button works again afterwards.
bool TakeLifeOrAskForOne() {
  if (svc::TakeLife()) return true;
  EventManager::Emit(events::kBuyHealth);
  return false;
}

// ---------------------------------------------------------------- Dialog

void Dialog::Start() {
  // A dialog from a layout is placed by its rectangle; only a plain object is moved by hand.
  if (auto* rt = object()->GetComponent<eng::ui::RectTransform>()) rt->anchoredPosition = {0, 0};
  else object()->localPosition = {0, 0, 0};
  // Falls back to a child by name. With neither, the dialog opens without animation and Close
  // destroys it without waiting.
  if (!dialog) dialog = object()->Find("Dialog");
  if (!dialog) return;
  dialog->localScale = {0.5f, 0.5f, 1};
  eng::DoScale(dialog, {1, 1, 1}, 0.3f).SetEase(eng::Ease::OutBack);
}

// Shrinks the dialog and then destroys it. A second call returns at once and does not wait for the
// first, so a sequence awaiting it would go on while the dialog is still shrinking.
Seq<> Dialog::Close() {
  if (closing_) co_return;
  closing_ = true;
  eng::Handle<Dialog> self(this);
  // A closing dialog no longer takes presses: the board is the player's again at once.
  auto* group = object()->GetComponent<eng::ui::CanvasGroup>();
  if (!group) group = object()->AddComponent<eng::ui::CanvasGroup>();
  group->blocksRaycasts = false;
  if (dialog) {
    // Stops the opening animation if it is still running; otherwise two tweens would write the
    // same scale.
    eng::KillTarget(dialog);
    co_await eng::DoScale(dialog, {0.2f, 0.2f, 1}, 0.5f).SetEase(eng::Ease::InBack);
  }
  // Something else may have destroyed the dialog during the half second, hence the check through
  // the handle.
  if (self) Object::Destroy(self->object());
}

void Dialog::ReturnHome() {
  UIEffectManager::HideWinStar();
  UIEffectManager::HideFireworks();
  SceneManager::LoadScene(kHomeSceneName);
}

void Dialog::RunAction(Seq<> action) {
  // The dialog goes at the end of its close; the manager (or the scene root) carries on.
  const eng::Lifetime* owner = this;
  // Steps after Close, such as sending the restart event, need an owner that outlives the dialog,
  // because Close ends by destroying it.
  if (UIManager* m = UIManager::Find()) owner = m;
  eng::StartSeq(owner, std::move(action));
}

// ---------------------------------------------------------------- ReadyDialog

void ReadyDialog::SetGameInfo(int index, std::shared_ptr<const Level> L) {
  // Fills the dialog for one level. It only adds items to the two panels and clears none, so it
  // expects to run once per dialog.
  levelIndex = index;
  level = std::move(L);
  if (Title) Title->SetText(LocalizationManager::GetTextByTag("level_x_minus", LevelTitle(index, level.get())));
  // With no level just the title is set: no goals, no tiles and no ad.
  if (!level) return;
  eng::Resources* res = eng::TryRes();
  // Gives null when the panel, the resources, the template or its GoalItem component is missing;
  // the loops below then skip that item.
  auto make = [&](Object* parent) -> GoalItem* {
    if (!parent) return nullptr;
    Object* o = res ? res->Instantiate(goalItemTemplate, parent) : nullptr;
    return o ? o->GetComponent<GoalItem>() : nullptr;
  };
  for (const TargetContent& t : level->targets)
    if (GoalItem* g = make(GolaContent)) {
      g->object()->localScale = {1.3f, 1.3f, 1};
      GoalContent c;
      // The finished count stays at 0, so the item stands for the whole target.
      c.target = t;
      g->SetGoalContent(c);
      // The count is drawn for the dark top bar; on the dialog's light panel it goes dark.
      if (g->finshedLabel) g->finshedLabel->SetColor(eng::Color::FromRGBA8(90, 58, 30));
    }
  struct Suit {
    bool on;
    const std::vector<int>& range;
    MahjongTypes kind;
  };
  // The entries refer to the level's own vectors without copying them; the level member keeps
  // those alive.
  const Suit suits[] = {{level->wan, level->wanNumberRange, MahjongTypes::wan},
                        {level->tiao, level->tiaoNumberRange, MahjongTypes::tiao},
                        {level->tong, level->tongNumberRange, MahjongTypes::tong},
                        {level->feng, level->fengNumberRange, MahjongTypes::feng}};
  for (const Suit& s : suits) {
    // A range is its first and last number, both included: {2, 5} adds tiles 2, 3, 4 and 5. A suit
    // that is off or has fewer than two entries adds none.
    if (!s.on || s.range.size() < 2) continue;
    for (int n = s.range[0]; n <= s.range[1]; ++n)
      if (GoalItem* g = make(ItemsContent)) {
        g->object()->localScale = {1.2f, 1.2f, 1};
        g->SetMahjong(s.kind, n);
        // These items show which tiles are in play and count nothing, so the count is hidden.
        if (g->finshedLabel) g->finshedLabel->gameObject()->SetActive(false);
      }
  }
  if (svc::CanShowInterstitial(index) && svc::IsInterstitialReady()) eng::StartSeq(this, InterstitialFirst());
}

// The play button is away for the two seconds of the notice, so the level cannot be started just
// before the ad is called up.
Seq<> ReadyDialog::InterstitialFirst() {
  if (PlayButton) PlayButton->gameObject()->SetActive(false);
  if (FloatingWindow* w = FloatingWindow::Instance()) w->Show(LocalizationManager::GetTextByTag("rest_tip"));
  co_await eng::WaitMs(2000);
  svc::ShowInterstitial("play-game-int");
  if (PlayButton) PlayButton->gameObject()->SetActive(true);
}

// The flag is set before the sequence starts, so a double press begins the level once.
void ReadyDialog::StartGame() {
  if (started_) return;
  started_ = true;
  RunAction(Play());
}

Seq<> ReadyDialog::Play() {
  // Copied first, because the dialog is already destroyed when BeginStage needs the number.
  int index = levelIndex;
  EventManager::Emit(events::kStartGame);
  co_await Close();
  svc::BeginStage(index);
}

// ---------------------------------------------------------------- LevelClearDialog

std::pair<int, int> LevelClearDialog::RewardsFor(int stars) {
  // Each pair is coins, then cat coins: 3 stars give 14 and 3. Zero stars, or a value outside 1 to
  // 3, gives 10 and 1.
  switch (stars) {
    case 1: return {11, 1};
    case 2: return {12, 2};
    case 3: return {14, 3};
    default: return {10, 1};
  }
}

void LevelClearDialog::Start() {
  Dialog::Start();
  UIEffectManager::ShowFireworks();
  // A number already set is kept; otherwise the manager's current level is used. This must come
  // before the record and the stage report below, which both use it.
  if (levelIndex <= 0) levelIndex = CurrentLevelNumber();
  // The stars come from ShowScore, so it has to run before Start for the record to hold them.
  svc::RecordLevelClear(levelIndex, stars);
  svc::GiveLifeBack();
  svc::CompletedStage(levelIndex);
  // The two panels take turns: the reward shows first, and Claim swaps them once it is paid.
  if (playNextContent) playNextContent->SetActive(false);
  if (rewardContent) rewardContent->SetActive(true);
}

void LevelClearDialog::ShowScore(const Score& score) {
  stars = score.reachStar;
  UIEffectManager::ShowWinStar(stars);
  auto [coins, catCoins] = RewardsFor(stars);
  coinReward = coins;
  catCoinReward = catCoins;
  if (coinRewardLabel) coinRewardLabel->SetText("+ " + std::to_string(coinReward));
  if (catCoinRewardLabel) catCoinRewardLabel->SetText("+ " + std::to_string(catCoinReward));
  if (AdsRewardLabel) AdsRewardLabel->SetText("+ " + std::to_string(AdsReward));
  const int value = score.scoreValue;
  const std::string stats[] = {std::to_string(score.allStep), score.time, std::to_string(score.tiles),
                               std::to_string(score.collect), std::to_string(score.combo), std::to_string(score.booster)};
  eng::ui::Text* labels[] = {stepLabel, timeLabel, tilesLabel, collectLabel, comboLabel, boosterLabel};
  // Holds its own copies of the texts and label pointers, because the tween's last callback runs
  // it long after ShowScore has returned.
  auto fill = [stats, labels]() mutable {
    for (int i = 0; i < 6; ++i)
      if (labels[i]) labels[i]->SetText(stats[i]);
  };
  // With no score label there is no count-up to wait for, so the statistics appear at once.
  if (!scoreLabel) {
    fill();
    return;
  }
  Object* so = scoreLabel->gameObject();
  eng::ui::Text* label = scoreLabel;
  label->SetText("0");
  // The score grows for 0.3 s, counts up for 1 s and shrinks for 0.3 s, so the statistics follow
  // after 1.6 s.
  auto seq = eng::NewTweenSequence(so);
  seq.Append(eng::DoScale(so, 1.5f, 0.3f));
  seq.Append(eng::DoValue(so, 0.f, (float)value, 1.f, [label](float v) { label->SetText(std::to_string((int)std::floor(v))); }));
  seq.Append(eng::DoScale(so, 1.f, 0.3f));
  seq.AppendCallback([label, value, fill]() mutable {
    // Writes the exact integer at the end: the count-up runs on floats, which cannot hold every
    // whole number above 16,777,216.
    label->SetText(std::to_string(value));
    fill();
  });
}

// Shares its flag with WatchAds, so a win pays either the plain reward or the larger one.
void LevelClearDialog::ClaimReward() {
  if (rewardTaken_) return;
  rewardTaken_ = true;
  eng::StartSeq(this, Claim(coinReward, catCoinReward, true));
}

void LevelClearDialog::WatchAds() {
  if (rewardTaken_) return;
  eng::Handle<LevelClearDialog> self(this);
  // The flag is not taken while the ad runs, so an unfinished ad costs nothing and the plain claim
  // stays open. The callback checks it again in case that claim was made meanwhile. With 3 stars
  // an earned ad pays 14 plus AdsReward coins, and still 3 cat coins.
  svc::ShowRewardedAd("LevelClearTriple", [self](bool earned) {
    if (!self || !earned || self->rewardTaken_) return;  // not watched: the reward panel stays
    self->rewardTaken_ = true;
    eng::StartSeq(self.get(), self->Claim(self->coinReward + self->AdsReward, self->catCoinReward, false));
  });
}

// Pays the coins, then the cat coins half a second later, and swaps the panels only after both.
Seq<> LevelClearDialog::Claim(int coins, int catCoins, bool rating) {
  svc::AddReward("Level_clear_ad", svc::RewardKind::Coin, coins, true);
  co_await eng::WaitMs(500);
  svc::AddReward("Level_clear_ad", svc::RewardKind::CatCoin, catCoins, true);
  if (rewardContent) rewardContent->SetActive(false);
  if (playNextContent) playNextContent->SetActive(true);
  (void)rating;  // the rating prompt comes with the rating system
}

void LevelClearDialog::NextLevel() {
  if (leaving_) return;
  // Past the last shipped level (or after a level file) there is nothing to pay a life for: the scene says more are
  // coming and shows the way home.
  auto* lm = Object::FindObjectOfType<LevelManager>();
  // With no manager a next level is assumed. After a shipped level 40, CanPlay(41) decides: if it
  // is false no life is taken, yet the next-level event is still sent.
  const bool nextExists = !lm || (lm->choice.shipped() && LevelManager::CanPlay(lm->choice.level + 1));
  if (nextExists && !TakeLifeOrAskForOne()) return;
  leaving_ = true;
  RunAction(Leave(events::kNextLevel));
}

// Shares its flag with NextLevel, so only one of the two can leave the dialog. Unlike there, a
// life is needed every time.
void LevelClearDialog::RestartLevel() {
  if (leaving_ || !TakeLifeOrAskForOne()) return;
  leaving_ = true;
  RunAction(Leave(events::kRestartLevel));
}

// The event waits for the close, so the dialog is gone before anyone reacts to it.
Seq<> LevelClearDialog::Leave(const char* event) {
  UIEffectManager::HideWinStar();
  UIEffectManager::HideFireworks();
  co_await Close();
  EventManager::Emit(event);
}

void LevelClearDialog::ReturnHome() {
  UIEffectManager::HideWinStar();
  UIEffectManager::HideFireworks();
  Dialog::ReturnHome();
}

// Keeps the claim button away for three seconds. The button may be destroyed by then, so the
// callback holds a handle.
void LevelClearDialog::DelayShowClaim() {
  if (!claimButton) return;
  eng::Handle<Object> b(claimButton->gameObject());
  b->SetActive(false);
  eng::Delay(this, 3.f, [b] {
    if (b) b->SetActive(true);
  });
}

// ---------------------------------------------------------------- LevelFailedDialog

void LevelFailedDialog::Start() {
  Dialog::Start();
  svc::FailedStage(CurrentLevelNumber(), "full-stack");
  if (AudioPlayer::IsInited()) AudioPlayer::PlayFailedGame();
}

void LevelFailedDialog::Restart() {
  if (done_ || !TakeLifeOrAskForOne()) return;
  done_ = true;
  // The dialog is passed as a parameter and not captured: a coroutine copies its parameters into
  // its frame, while captures live in the lambda object, which is gone once this statement ends.
  RunAction([](LevelFailedDialog* d) -> Seq<> {
    co_await d->Close();
    EventManager::Emit(events::kRestartLevel);
  }(this));
}

void LevelFailedDialog::Revive() {
  if (done_) return;
  eng::Handle<LevelFailedDialog> self(this);
  // Nothing is locked until the ad is earned, so a cancelled one leaves the other buttons usable.
  svc::ShowRewardedAd("LevelClearTriple", [self](bool earned) {
    if (self && earned && !self->done_) self->Revived();
  });
}

void LevelFailedDialog::UseCoin() {
  // The flag is tested before paying, so a second press costs nothing. A refused payment leaves
  // the dialog open.
  if (done_ || !svc::PayCoins(kReviveCoins)) return;
  Revived();
}

// The shared end of both ways to revive. The event goes out without waiting for the closing
// animation, unlike a restart.
void LevelFailedDialog::Revived() {
  done_ = true;
  RunAction(Close());
  // Lives on this stack frame, so listeners must read it during the call and not keep the pointer.
  FailedWrap w{FailedWrap::kFullStack};
  EventManager::Emit(events::kReviveGame, &w);
}

// ---------------------------------------------------------------- LevelStepOutDialog

void LevelStepOutDialog::Start() {
  FillLabels();
  svc::FailedStage(CurrentLevelNumber(), "step-out");
  Dialog::Start();
  if (AudioPlayer::IsInited()) AudioPlayer::PlayFailedGame();
}

void LevelStepOutDialog::FillLabels() {
  const int coins = svc::Coins();
  if (buyLabel) {
    buyLabel->SetText(std::to_string(coinFee));
    // The price turns red only when the coins fall short: with a fee of 100, 99 coins show red and
    // 100 show white.
    buyLabel->SetColor(coins < coinFee ? eng::Color::FromRGBA8(255, 64, 64) : eng::Color::White());
  }
  if (currentCoinLabel) currentCoinLabel->SetText(std::to_string(coins));
  // The free offer is shown only if a rewarded ad is ready at this moment.
  if (FreeButton) FreeButton->gameObject()->SetActive(svc::IsRewardedAdReady());
}

// Once paid, the steps are handed over before the dialog starts to close, so they do not depend on
// the animation.
void LevelStepOutDialog::BuyStep() {
  if (done_ || !svc::PayCoins(coinFee)) return;
  done_ = true;
  IntParamWrap w{stepCount};
  EventManager::Emit(events::kRecoverStep, &w);
  RunAction(Close());
}

void LevelStepOutDialog::FreeStep() {
  if (done_) return;
  eng::Handle<LevelStepOutDialog> self(this);
  svc::ShowRewardedAd("step-out", [self](bool earned) {
    // The dialog may be gone, or steps may have been bought, while the ad was up; either way
    // nothing more is given.
    if (!self || !earned || self->done_) return;
    self->done_ = true;
    IntParamWrap w{self->stepCount};
    EventManager::Emit(events::kRecoverStep, &w);
    self->RunAction(self->Close());
  });
}

void LevelStepOutDialog::Restart() {
  if (done_ || !TakeLifeOrAskForOne()) return;
  done_ = true;
  // As in LevelFailedDialog, the pointer is a parameter so that it stays valid after the first
  // wait.
  RunAction([](LevelStepOutDialog* d) -> Seq<> {
    UIEffectManager::HideWinStar();
    UIEffectManager::HideFireworks();
    co_await d->Close();
    EventManager::Emit(events::kRestartLevel);
  }(this));
}

// ---------------------------------------------------------------- MoreLevelsDialog

void MoreLevelsDialog::SetLevel(int index) {
  levelIndex = index;
  // A level whose file is there but does not read is damaged, not the end of the levels.
  const bool broken = index < 1 || LevelManager::HasLevel(index);
  if (titleLabel) titleLabel->SetText(LocalizationManager::GetTextByTag(broken ? "level_broken_title" : "more_levels_title"));
  if (messageLabel)
    messageLabel->SetText(broken ? LocalizationManager::GetTextByTag("level_broken", std::to_string(index))
                                 : LocalizationManager::GetTextByTag("more_levels_coming", std::to_string(index - 1)));
}

void MoreLevelsDialog::ReturnHome() { Dialog::ReturnHome(); }

// ---------------------------------------------------------------- properties

void Dialog::Describe(eng::ClassBuilder<Dialog>& b) {
  b.Field("dialog", &Dialog::dialog).Handler("ReturnHome", &Dialog::ReturnHome);
}

void ReadyDialog::Describe(eng::ClassBuilder<ReadyDialog>& b) {
  b.Base<Dialog>()
      .Field("GolaContent", &ReadyDialog::GolaContent)
      .Field("ItemsContent", &ReadyDialog::ItemsContent)
      .Field("Title", &ReadyDialog::Title)
      .Field("PlayButton", &ReadyDialog::PlayButton)
      .Field("goalItemTemplate", &ReadyDialog::goalItemTemplate)
      // The shipped level shown, read from its file (the gallery's sample sets it).
      .Accessor<int>(
          "levelIndex", eng::PropKind::Int,
          [](ReadyDialog& d, int n) {
            // An empty path skips the read. A result that is not ok is logged and leaves the
            // dialog as it was.
            std::string file = LevelManager::LevelFile(n);
            LevelParseResult r = file.empty() ? LevelParseResult{} : LoadLevelFile(file);
            if (r.ok()) d.SetGameInfo(n, std::make_shared<const Level>(std::move(*r.level)));
            else eng::Log::Error("ReadyDialog: no level " + std::to_string(n) + " to show");
          },
          [](const ReadyDialog& d) { return d.levelIndex; })
      .Handler("StartGame", &ReadyDialog::StartGame);
}

// A layout's coinReward and catCoinReward are overwritten by ShowScore, while its AdsReward is
// kept and used.
void LevelClearDialog::Describe(eng::ClassBuilder<LevelClearDialog>& b) {
  b.Base<Dialog>()
      .Field("rewardContent", &LevelClearDialog::rewardContent)
      .Field("playNextContent", &LevelClearDialog::playNextContent)
      .Field("claimButton", &LevelClearDialog::claimButton)
      .Field("scoreLabel", &LevelClearDialog::scoreLabel)
      .Field("coinRewardLabel", &LevelClearDialog::coinRewardLabel)
      .Field("catCoinRewardLabel", &LevelClearDialog::catCoinRewardLabel)
      .Field("AdsRewardLabel", &LevelClearDialog::AdsRewardLabel)
      .Field("stepLabel", &LevelClearDialog::stepLabel)
      .Field("timeLabel", &LevelClearDialog::timeLabel)
      .Field("tilesLabel", &LevelClearDialog::tilesLabel)
      .Field("collectLabel", &LevelClearDialog::collectLabel)
      .Field("comboLabel", &LevelClearDialog::comboLabel)
      .Field("boosterLabel", &LevelClearDialog::boosterLabel)
      .Field("coinReward", &LevelClearDialog::coinReward)
      .Field("catCoinReward", &LevelClearDialog::catCoinReward)
      .Field("AdsReward", &LevelClearDialog::AdsReward)
      .Handler("ClaimReward", &LevelClearDialog::ClaimReward)
      .Handler("WatchAds", &LevelClearDialog::WatchAds)
      .Handler("NextLevel", &LevelClearDialog::NextLevel)
      .Handler("RestartLevel", &LevelClearDialog::RestartLevel)
      .Handler("ReturnHome", &LevelClearDialog::ReturnHome);
}

// No price is registered: reviving costs the constant kReviveCoins.
void LevelFailedDialog::Describe(eng::ClassBuilder<LevelFailedDialog>& b) {
  b.Base<Dialog>()
      .Handler("Restart", &LevelFailedDialog::Restart)
      .Handler("Revive", &LevelFailedDialog::Revive)
      .Handler("UseCoin", &LevelFailedDialog::UseCoin);
}

// The fee and the number of steps are fields, so a layout can change the offer without touching
// the code.
void LevelStepOutDialog::Describe(eng::ClassBuilder<LevelStepOutDialog>& b) {
  b.Base<Dialog>()
      .Field("buyLabel", &LevelStepOutDialog::buyLabel)
      .Field("currentCoinLabel", &LevelStepOutDialog::currentCoinLabel)
      .Field("FreeButton", &LevelStepOutDialog::FreeButton)
      .Field("coinFee", &LevelStepOutDialog::coinFee)
      .Field("stepCount", &LevelStepOutDialog::stepCount)
      .Handler("BuyStep", &LevelStepOutDialog::BuyStep)
      .Handler("FreeStep", &LevelStepOutDialog::FreeStep)
      .Handler("Restart", &LevelStepOutDialog::Restart);
}

void MoreLevelsDialog::Describe(eng::ClassBuilder<MoreLevelsDialog>& b) {
  b.Base<Dialog>()
      .Field("titleLabel", &MoreLevelsDialog::titleLabel)
      .Field("messageLabel", &MoreLevelsDialog::messageLabel).Handler("ReturnHome", &MoreLevelsDialog::ReturnHome);
}

}  // namespace tf::level
