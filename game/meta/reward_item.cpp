/*
 * Fills a reward's icon and amount label; SetData keeps a copy of the reward and hands its type to
 * SetReward, and a widget left null is skipped.
 */
#include "game/meta/reward_item.h"

#include "engine/layout/properties.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/core/string_utils.h"
#include "game/toolkit/resources/resources_manager.h"

namespace tf {

void RewardItemBaseUI::SetData(const Reward& reward) {
  _rewardData = reward;
  if (_amount) _amount->SetText(StringUtils::CountStringWithPlusPrefix(reward.count));
  // Passing false keeps the size the layout gave the image, whatever the size of the picture.
  SetReward(reward.type, false);
}

void RewardItemBaseUI::SetReward(RewardType type, bool setNativeSize) {
  if (!_rewardImg) return;
  // A missing picture is skipped: the image keeps what it showed.
  eng::SpritePtr s = ResourcesManager::Load<eng::Sprite>(std::string("Textures/Chest/") + RewardTypeName(type));
  if (!s) return;
  _rewardImg->SetSprite(s);
  if (setNativeSize) _rewardImg->SetNativeSize();
}

void RewardItemBaseUI::Describe(eng::ClassBuilder<RewardItemBaseUI>& b) {
  b.Field("_rewardImg", &RewardItemBaseUI::_rewardImg).Field("_amount", &RewardItemBaseUI::_amount);
}

}  // namespace tf
