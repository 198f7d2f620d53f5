#pragma once
#include "game/core/shared_enums.h"

namespace tf {

enum class ShopItemType : int { Booster = 0, Coin = 1, Health = 2, CatCoin = 3 };

// One thing to buy or that was received: the argument of "buy-booster" and "add-shop-item".
struct ShopItemWrap {
  ShopItemType shopItemType = ShopItemType::Booster;
  BoostType boosterType = BoostType::None;
  int count = 0;
};

}  // namespace tf
