#pragma once
#include "engine/core/event.h"

namespace tf {

enum class CurrencyType : int { Null = 0, Coin = 1, Gem = 2, CatCoin = 3, Health = 4 };

// Coins, gems and cat coins. Start-up fills it from the store; every later change is stored
// before it is announced, so a listener that reads the store sees the new value.
class AppCurrencyModel {
 public:
  int Coin() const { return coin_; }
  int Gem() const { return gem_; }
  int CatCoin() const { return catCoin_; }
  // Setting the value it already has does nothing (no write, no event).
  void SetCoin(int value);
  void SetGem(int value);
  void SetCatCoin(int value);

  // False with the "out_of_coin_tip" message when the balance does not cover the price; a
  // balance that exactly covers it goes to 0.
  bool ConsumeCoin(int value);
  bool ConsumeCatCoin(int value);

  // Coin, Gem or CatCoin; any other type is a programming error (std::out_of_range).
  int GetHoldCurrency(CurrencyType type) const;

  // Sets the balances without storing and without events; `health` is only logged.
  void SetFromService(int coin, int cash, int diamond, int health);

  eng::Event<int, int> OnCoinChange;
  eng::Event<int, int> OnGemChange;
  eng::Event<int, int> OnCatCoinChange;

 private:
  int coin_ = 0, gem_ = 0, catCoin_ = 0;
};

}  // namespace tf
