/*
 * Passes the level dialogs' requests on to whoever owns the state: the active level context's
 * economy callbacks for lives and rewards, the App's currency model for coins, the platform for
 * adverts and analytics, and the saved game for progress. Owners are looked up again on each call,
 * so no pointer to them is held here. The one state kept is the callback of the rewarded advert,
 * which ShowRewardedAd stores and the advert's notices take out again.
 */
#include "game/level_ui/level_services.h"

#include <cstdio>

#include "engine/core/log.h"
#include "game/app/app.h"
#include "game/board/level_context.h"
#include "game/core/ldebug.h"
#include "game/persistence/game_data_manager.h"
#include "game/persistence/player_data_storage.h"
#include "game/toolkit/dialog/floating_window.h"
#include "game/toolkit/localization/localization_manager.h"
#include "platform/platform.h"

namespace tf::level_services {

namespace {

void Tell(const std::string& tag) {
  if (FloatingWindow* w = FloatingWindow::Instance()) w->Show(LocalizationManager::GetTextByTag(tag));
}

const LevelEconomy& Economy() { return ActiveLevelContext().economy; }

IStatic* Analytics() {
  Platform* p = Platform::Current();
  return p && p->analytics ? p->analytics.get() : nullptr;
}

IAdverts* Adverts() {
  Platform* p = Platform::Current();
  return p && p->adverts ? p->adverts.get() : nullptr;
}

std::string ModeName() {
  GameDataManager* g = GameDataManager::IsInited() ? GameDataManager::Instance() : nullptr;
  return g && g->gameData.gameMode == 1 ? "Mahjong" : "Ravelle";
}

// Pads to four digits: level 7 becomes "0007", while 12345 keeps its five. Sixteen bytes hold the
// longest 32-bit int with its sign and terminator.
std::string StageId(int level) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", level);
  return buf;
}

// The rewarded advert being shown and what to do when it is closed.
std::function<void(bool)> pendingReward;

}  // namespace

bool TakeLife() {
  // A missing callback answers false, just as having no life left does; the log line tells the two
  // apart.
  if (!Economy().takeLife) {
    eng::Log::Error("Level: no lives system in this level's context; no life taken");
    return false;
  }
  return Economy().takeLife();
}

void GiveLifeBack() {
  if (Economy().giveLifeBack) Economy().giveLifeBack();
}

int Lives() { return Economy().lives ? Economy().lives() : 0; }

bool PayCoins(int amount) { return App::Instance().CurrencyModel.ConsumeCoin(amount); }
int Coins() { return App::Instance().CurrencyModel.Coin(); }

bool IsRewardedAdReady() {
  IAdverts* a = Adverts();
  return a && a->IsReady(AdvertKind::Rewarded);
}

// With no advert ready, `done` runs inside this call; otherwise one of the notices below runs it,
// so callers must cope with both.
void ShowRewardedAd(const std::string& placement, std::function<void(bool)> done) {
  IAdverts* a = Adverts();
  if (!a || !a->IsReady(AdvertKind::Rewarded)) {
    // None to show: the player is told and nothing is given.
    LDebug::Log("Ads", "rewarded advert '" + placement + "' is not available");
    Tell("noAd_tip");
    if (done) done(false);
    return;
  }
  pendingReward = std::move(done);
  IAdverts::Notices n;
  n.hidden = [](AdvertKind kind, bool rewarded) {
    if (kind != AdvertKind::Rewarded) return;
    // The callback is moved out and the slot emptied before it runs. A callback that asks for
    // another advert can then store its own without losing it, and a second notice finds nothing
    // to run.
    auto cb = std::move(pendingReward);
    pendingReward = {};
    if (cb) cb(rewarded);
  };
  n.displayFailed = [](AdvertKind kind) {
    if (kind != AdvertKind::Rewarded) return;
    auto cb = std::move(pendingReward);
    pendingReward = {};
    Tell("noAd_tip");
    if (cb) cb(false);
  };
  a->SetNotices(std::move(n));
  a->Show(AdvertKind::Rewarded, placement);
}

bool IsInterstitialReady() {
  IAdverts* a = Adverts();
  return a && a->IsReady(AdvertKind::Interstitial);
}

// The advert pacing rules come with the advertising work; until then none is due.
bool CanShowInterstitial(int) { return false; }

void ShowInterstitial(const std::string& placement) {
  if (IAdverts* a = Adverts(); a && a->IsReady(AdvertKind::Interstitial)) a->Show(AdvertKind::Interstitial, placement);
}

void BeginStage(int level) {
  if (IStatic* s = Analytics()) s->BeginStage(ModeName(), StageId(level));
}
void CompletedStage(int level) {
  if (IStatic* s = Analytics()) s->CompletedStage(ModeName(), StageId(level));
}
void FailedStage(int level, const std::string& cause) {
  if (IStatic* s = Analytics()) s->FailedStage(ModeName(), StageId(level), cause);
}
void PowerupUse(const std::string& name) {
  if (IStatic* s = Analytics()) s->LogEvent("Powerup_Use", "name", name);
}

// The economy callback takes the kind as a flag: true for cat coins, false for coins.
void AddReward(const std::string& source, RewardKind kind, int count, bool showAnimation) {
  if (!Economy().addReward) {
    eng::Log::Error("Level: no reward system in this level's context; " + std::to_string(count) + " not given");
    return;
  }
  Economy().addReward(source, kind == RewardKind::CatCoin, count, showAnimation);
}

// Passing the level and its stars do not depend on an App; the passed-level count is skipped
// without one.
void RecordLevelClear(int level, int stars) {
  if (GameDataManager* g = GameDataManager::Instance()) g->PassLevel(level);
  PlayerDataStorage::SetLevelStars(level, stars);
  if (App::HasInstance()) App::Instance().GameStatic.AddPassLevelNum();
}

}  // namespace tf::level_services
