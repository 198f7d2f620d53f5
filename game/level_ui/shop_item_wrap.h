#pragma once
#include "game/core/shared_enums.h"

namespace tf {

enum class ShopItemType : int { Booster = 0, Coin = 1, Health = 2, CatCoin = 3 };

// An item to show or that was given: the argument of "buy-booster" and "add-shop-item".
struct ShopItemWrap {
  ShopItemType shopItemType = ShopItemType::Booster;
  BoostType boosterType = BoostType::None;
  int count = 0;
};

}  // namespace tf
