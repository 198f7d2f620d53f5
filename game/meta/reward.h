#pragma once
#include "game/core/shared_enums.h"

namespace tf {

// RewardType (stored as numbers in quest, chest and check-in configuration) is a shared enumeration.
struct Reward {
  RewardType type = RewardType::Coin;
  int count = 0;
};

const char* RewardTypeName(RewardType t);

}  // namespace tf
