#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/core/singleton.h"
#include "game/app/system_group.h"
#include "game/level_ui/shop_item_wrap.h"
#include "game/meta/reward.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace tf {

class AddItemTips;

// Every gift outside the board goes through here: applied to its balance at once, announced
// on request. `pos` names where it came from ("CheckIn", "quest3") for analytics.
class RewardSystem : public VarnelSystem {
 public:
  void Init() override;
  void Destroy() override {}

  void AddOneReward(const std::string& pos, const Reward& reward, bool showAnimation);
  // Grants all of them first, then announces them one after another.
  void AddManyRewardsOnce(const std::string& pos, const std::vector<Reward>& rewards);

 private:
  void AddCoin(const std::string& pos, int count);
  void AddCatCoin(const std::string& pos, int count);
  void AddLife(const std::string& pos, int count);
  void AddBooster(BoostType type, int count);
  std::map<RewardType, std::function<void(const std::string&, int)>> _addRewardMethods;
};

// How a reward reads as an item notice.
ShopItemWrap DescribeReward(const Reward& reward);

// Shows the "+N" notices of granted rewards.
class AddRewardAnimationManager : public MonoSingleton<AddRewardAnimationManager> {
 public:
  static void Describe(eng::ClassBuilder<AddRewardAnimationManager>& b);
  static constexpr const char* kTipTemplate = "UI/AddItemTips";
  // Settings: makes one notice under a parent; the layout "UI/AddItemTips" when unset.
  std::function<AddItemTips*(eng::Object* parent)> tipTemplate;
  eng::Object* _rewardContent = nullptr;  // parent of the notices; a canvas of the manager's own when unset

  void ShowAddOneRewardAnimation(const Reward& reward);
  // One notice, then 0.8 s, for each reward in order.
  void ShowAddManyRewardAnimation(const std::vector<Reward>& rewards);

  static constexpr float kTipInterval = 0.8f;

 private:
  eng::Object* Content();
};

}  // namespace tf
