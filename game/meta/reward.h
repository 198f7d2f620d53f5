#pragma once
#include "game/persistence/game_data.h"

namespace tf {

// RewardType (stored as numbers in quest, chest and check-in configuration) is in game_data.h.
struct Reward {
  RewardType type = RewardType::Coin;
  int count = 0;
};

const char* RewardTypeName(RewardType t);

}  // namespace tf
