#pragma once
#include <functional>
#include <string>

namespace tf {

// What the level's dialogs ask of the rest of the game: lives, coins, adverts, analytics and
// the progress record. One place, so each dialog reads as its rules and not as plumbing.
namespace level_services {

// One life for a start, a restart or the next level; false (nothing taken) when none is left.
bool TakeLife();
void GiveLifeBack();
int Lives();
// False (nothing taken, the player told) when the coins do not cover it.
bool PayCoins(int amount);
int Coins();

// A rewarded advert; `done(true)` only when the reward was earned. Where no advert can be
// shown the answer is false at once.
bool IsRewardedAdReady();
void ShowRewardedAd(const std::string& placement, std::function<void(bool earned)> done);
bool IsInterstitialReady();
bool CanShowInterstitial(int level);
void ShowInterstitial(const std::string& placement);

// Stage results for analytics, with the game mode of the saved game.
void BeginStage(int level);
void CompletedStage(int level);
void FailedStage(int level, const std::string& cause);
void PowerupUse(const std::string& name);

// A level reward (coins or cat coins), with its animation when asked.
enum class RewardKind { Coin, CatCoin };
void AddReward(const std::string& source, RewardKind kind, int count, bool showAnimation);

// A cleared level: passed (the next one opens), its stars (never fewer than before) and one
// more level on the passed-level count.
void RecordLevelClear(int level, int stars);

}  // namespace level_services
}  // namespace tf
