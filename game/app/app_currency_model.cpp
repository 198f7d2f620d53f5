/*
 * Keeps the coin, gem and cat coin balances in memory and in step with the store. The setters go
 * through Change, which writes and announces, while a purchase goes through Consume, which checks
 * the price and then calls the setter.
 */
#include "game/app/app_currency_model.h"

#include <stdexcept>

#include "game/app/player_tip.h"
#include "game/core/ldebug.h"
#include "game/persistence/player_data_storage.h"

namespace tf {

namespace {

// The field changes before the event fires, so a listener that reads the balance already sees the
// new value. Going from 100 to 70 announces (100, 70).
void Change(int& field, int value, void (*store)(int), eng::Event<int, int>& changed) {
  if (field == value) return;
  int old = field;
  field = value;
  store(value);
  changed.Invoke(old, value);
}

bool Consume(int balance, int value, void (AppCurrencyModel::*set)(int), AppCurrencyModel& m) {
  // A negative price would be a gift through the till.
  if (value < 0) {
    LDebug::LogError("AppCurrencyModel", "refused a negative price " + std::to_string(value));
    return false;
  }
  // Widened to 64 bits so the subtraction cannot overflow. A balance of 50 covers a price of 50 (0
  // left), while a price of 51 gives -1 and shows the tip.
  if ((int64_t)balance - value < 0) {
    PlayerTip::Show("out_of_coin_tip");
    return false;
  }
  (m.*set)(balance - value);
  return true;
}

}  // namespace

void AppCurrencyModel::SetCoin(int value) { Change(coin_, value, &SimulaterDataStorage::SetCoinCount, OnCoinChange); }
void AppCurrencyModel::SetGem(int value) { Change(gem_, value, &SimulaterDataStorage::SetGemCount, OnGemChange); }
void AppCurrencyModel::SetCatCoin(int value) {
  Change(catCoin_, value, &SimulaterDataStorage::SetCatCoinCount, OnCatCoinChange);
}

bool AppCurrencyModel::ConsumeCoin(int value) { return Consume(coin_, value, &AppCurrencyModel::SetCoin, *this); }
bool AppCurrencyModel::ConsumeCatCoin(int value) {
  return Consume(catCoin_, value, &AppCurrencyModel::SetCatCoin, *this);
}

int AppCurrencyModel::GetHoldCurrency(CurrencyType type) const {
  switch (type) {
    case CurrencyType::Coin: return coin_;
    case CurrencyType::Gem: return gem_;
    case CurrencyType::CatCoin: return catCoin_;
    // Null and Health end here, as neither has a balance in this model.
    default: throw std::out_of_range("error out of range.");
  }
}

void AppCurrencyModel::SetFromService(int coin, int cash, int diamond, int health) {
  coin_ = coin;
  catCoin_ = cash;
  gem_ = diamond;
  LDebug::Log("SetFromService coin:" + std::to_string(coin) + " cash:" + std::to_string(cash) +
              "  diamond:" + std::to_string(diamond) + ", health:" + std::to_string(health));
}

}  // namespace tf
