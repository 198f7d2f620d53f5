#pragma once
#include "game/app/system_group.h"

namespace tf {

// Game systems whose behaviour belongs to the work that builds each feature; until then Init and
// Destroy do nothing. RewardSystem and HealthSystem live in game/meta; the game's entry
// registers all nine in their fixed order (InstallGameSystems).

// Guest login, IP location and server configuration: left for the accounts work.
class LocalUserSystem : public VarnelSystem {
 public:
  void Init() override {}
  void Destroy() override {}
};
// Star chest progress: left for the chest work.
class StarChestSystem : public VarnelSystem {
 public:
  void Init() override {}
  void Destroy() override {}
};
// Level chest progress: left for the chest work.
class LevelChestSystem : public VarnelSystem {
 public:
  void Init() override {}
  void Destroy() override {}
};
// The rating prompt: left for the rating work.
class RatingSystem : public VarnelSystem {
 public:
  void Init() override {}
  void Destroy() override {}
};
// The daily check-in calendar: left for the check-in work.
class CheckinSystem : public VarnelSystem {
 public:
  void Init() override {}
  void Destroy() override {}
};
// The cat collection: left for the cat work.
class CatSystem : public VarnelSystem {
 public:
  void Init() override {}
  void Destroy() override {}
};
// The interface tutorial: left for the tutorial work.
class UIGuideSystem : public VarnelSystem {
 public:
  void Init() override {}
  void Destroy() override {}
};

}  // namespace tf
