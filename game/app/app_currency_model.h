#pragma once
#include "engine/core/event.h"

namespace tf {

// Coins, gems and cat coins. Start-up fills it from the store; the setters and consume
// operations of the currency work grow from here.
class AppCurrencyModel {
 public:
  int Coin() const { return coin_; }
  int Gem() const { return gem_; }
  int CatCoin() const { return catCoin_; }

  // Sets the balances without storing and without events; `health` is only logged.
  void SetFromService(int coin, int cash, int diamond, int health);

  eng::Event<int, int> OnCoinChange;
  eng::Event<int, int> OnGemChange;
  eng::Event<int, int> OnCatCoinChange;

 private:
  int coin_ = 0, gem_ = 0, catCoin_ = 0;
};

}  // namespace tf
