#include "game/level_ui/level_services.h"

#include "engine/core/log.h"
#include "game/app/app.h"
#include "game/core/ldebug.h"
#include "game/persistence/game_data_manager.h"
#include "game/persistence/player_data_storage.h"
#include "game/toolkit/dialog/floating_window.h"
#include "game/toolkit/localization/localization_manager.h"

namespace tf::level_services {

namespace {

void Tell(const std::string& tag) {
  if (FloatingWindow* w = FloatingWindow::Instance()) w->Show(LocalizationManager::GetTextByTag(tag));
}

int GameMode() {
  GameDataManager* g = GameDataManager::IsInited() ? GameDataManager::Instance() : nullptr;
  return g ? g->gameData.gameMode : 2;
}

}  // namespace

// Stand-in until the lives system lands: the stored count, without the refill clock.
bool TakeLife() {
  int lives = SimulaterDataStorage::GetHealthCount();
  if (lives < 1) {
    Tell("out_of_health_tip");
    return false;
  }
  SimulaterDataStorage::SetHealthCount(lives - 1);
  return true;
}

void GiveLifeBack() { SimulaterDataStorage::SetHealthCount(SimulaterDataStorage::GetHealthCount() + 1); }
int Lives() { return SimulaterDataStorage::GetHealthCount(); }

// Stand-in until the currency model's consume operations land: same rule, stored at once.
bool PayCoins(int amount) {
  AppCurrencyModel& m = App::Instance().CurrencyModel;
  if (m.Coin() - amount < 0) {
    Tell("out_of_coin_tip");
    return false;
  }
  int left = m.Coin() - amount;
  SimulaterDataStorage::SetCoinCount(left);
  m.SetFromService(left, m.CatCoin(), m.Gem(), 0);
  return true;
}

int Coins() { return App::Instance().CurrencyModel.Coin(); }

// No advert can be shown on this desktop build yet: every advert answers "not available".
bool IsRewardedAdReady() { return false; }
void ShowRewardedAd(const std::string& placement, std::function<void(bool)> done) {
  LDebug::Log("Ads", "rewarded advert '" + placement + "' is not available");
  Tell("noAd_tip");
  if (done) done(false);
}
bool IsInterstitialReady() { return false; }
bool CanShowInterstitial(int) { return false; }
void ShowInterstitial(const std::string& placement) {
  LDebug::Log("Ads", "interstitial '" + placement + "' is not available");
}

// Stand-in until the analytics sink lands: the stage results go to the log.
void BeginStage(int level) {
  LDebug::Log("Analytics", "Stage_Begin mode " + std::to_string(GameMode()) + " level " + std::to_string(level));
}
void CompletedStage(int level) {
  LDebug::Log("Analytics", "Stage_Completed mode " + std::to_string(GameMode()) + " level " + std::to_string(level));
}
void FailedStage(int level, const std::string& cause) {
  LDebug::Log("Analytics", "Stage_Failed mode " + std::to_string(GameMode()) + " level " + std::to_string(level) +
                               " " + cause);
}
void PowerupUse(const std::string& name) { LDebug::Log("Analytics", "Powerup_Use " + name); }

// Stand-in until the reward system lands: the balance is raised and stored, with no animation.
void AddReward(const std::string& source, RewardKind kind, int count, bool) {
  AppCurrencyModel& m = App::Instance().CurrencyModel;
  if (kind == RewardKind::Coin) {
    SimulaterDataStorage::SetCoinCount(m.Coin() + count);
    m.SetFromService(m.Coin() + count, m.CatCoin(), m.Gem(), 0);
  } else {
    SimulaterDataStorage::SetCatCoinCount(m.CatCoin() + count);
    m.SetFromService(m.Coin(), m.CatCoin() + count, m.Gem(), 0);
  }
  LDebug::Log("Reward", source + " +" + std::to_string(count));
}

void RecordLevelClear(int level, int stars) {
  if (GameDataManager* g = GameDataManager::Instance()) g->PassLevel(level);
  PlayerDataStorage::SetLevelStars(level, stars);
  if (App::HasInstance()) App::Instance().GameStatic.AddPassLevelNum();
}

}  // namespace tf::level_services
