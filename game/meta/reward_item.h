#pragma once
#include "engine/core/object.h"
#include "game/meta/reward.h"

namespace eng {
template <class C> class ClassBuilder;
}
namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

namespace tf {

// One reward in a list (chest contents, a check-in day): its icon and "+ N".
class RewardItemBaseUI : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<RewardItemBaseUI>& b);
  eng::ui::Image* _rewardImg = nullptr;
  eng::ui::Text* _amount = nullptr;
  Reward _rewardData;

  virtual void SetData(const Reward& reward);
  // The icon "Textures/Chest/<kind>"; with `setNativeSize` the image takes the picture's size.
  virtual void SetReward(RewardType type, bool setNativeSize);
};

}  // namespace tf
