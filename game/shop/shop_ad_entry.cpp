/*
 * Fills the shop page with advert entries and pays out their rewards. ShopAdList makes one view
 * per advert in the configuration and hands it the data through SetEntry, which keeps a copy. That
 * copy then drives the countdown in Update and the rewards given by WatchAdvert once the advert
 * reports success.
 */
#include "game/shop/shop_ad_entry.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/layout/properties.h"
#include "engine/resources/resources.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/app/app.h"
#include "game/core/data_formater.h"
#include "game/level_ui/level_services.h"
#include "game/meta/reward_system.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/toolkit/resources/resources_manager.h"

namespace tf {

std::string ShopAdEntry::CountText(int count) {
  return count > 100 ? std::to_string(count) : "x " + std::to_string(count);
}

// At 23:59:50 this gives 86400 - 86390 = 10. At 00:00:00 the full 86400 is cut to 86399.
int ShopAdEntry::SecondsLeftToday() {
  eng::LocalDateTime now = DataFormater::Now();
  // At midnight itself the new offer shows its full day less a second, never "1d".
  return std::min(24 * 3600 - 1, 24 * 3600 - (now.hour * 3600 + now.minute * 60 + now.second));
}

void ShopAdEntry::SetEntry(const ShopEntry& entry) {
  // Stored before anything is shown because ShowTime, Update and WatchAdvert read the copy. Each
  // view pointer may be null, and that part is then skipped.
  _entry = entry;
  if (_title) _title->SetText(LocalizationManager::GetTextByTag(entry.title));
  if (_picture && !entry.picture.empty())
    if (auto s = ResourcesManager::Load<eng::Sprite>(entry.picture)) {
      _picture->SetSprite(s);
      _picture->SetNativeSize();
    }
  if (_discountMark) _discountMark->SetActive(entry.discount);
  if (_discountLabel && entry.discount) _discountLabel->SetText("-%" + std::to_string(entry.discountRate));
  if (_timeLimitedMark) _timeLimitedMark->SetActive(entry.timeLimited);
  ShowTime();
  // Only the first reward is pictured, though all of them are given after the advert.
  if (!entry.rewards.empty()) {
    const Reward& first = entry.rewards.front();
    if (_rewardImage)
      if (auto s = ResourcesManager::Load<eng::Sprite>(std::string("Textures/Chest/") + RewardTypeName(first.type))) {
        _rewardImage->SetSprite(s);
        _rewardImage->SetNativeSize();
      }
    if (_rewardCount) _rewardCount->SetText(CountText(first.count));
  }
}

void ShopAdEntry::ShowTime() {
  if (_timeLabel && _entry.timeLimited) _timeLabel->SetText(DataFormater::ToTimeString(SecondsLeftToday()));
}

void ShopAdEntry::Update() {
  if (!_entry.timeLimited) return;
  // Uses unscaled time, so the countdown goes on when game time is slowed or stopped. The label is
  // worked out from the clock at each tick, so resetting to 0 loses no accuracy.
  _sinceTick += eng::GameTime().unscaledDeltaTime;
  if (_sinceTick < 1) return;
  _sinceTick = 0;
  ShowTime();
}

void ShopAdEntry::WatchAdvert() {
  // The advert's answer can come after the page is gone; the handle then tests false and nothing
  // is given.
  eng::Handle<ShopAdEntry> self(this);
  // Where no advert can be shown the player is told so and nothing is given.
  level_services::ShowRewardedAd(kPlacement, [self](bool earned) {
    if (!earned || !self) return;
    App::Instance().GetSystem<RewardSystem>().AddManyRewardsOnce("Shop", self->_entry.rewards);
  });
}

void ShopAdList::Start() {
  eng::Object* content = _content ? _content : gameObject();
  eng::Resources* res = eng::TryRes();
  if (!res) return;
  // Adverts returns its own list by value, so the loop stays valid after the temporary
  // configuration is destroyed.
  for (const ShopEntry& e : ShopConfig::Load().Adverts()) {
    std::string error;
    eng::Object* o = res->Instantiate(_entryTemplate, content, &error);
    ShopAdEntry* view = o ? o->GetComponent<ShopAdEntry>() : nullptr;
    // One failure ends the whole list, as every entry uses the same template. An object made
    // without a ShopAdEntry is destroyed so that it does not stay on the page.
    if (!view) {
      eng::Log::Error("ShopAdList: entry template \"" + _entryTemplate + "\" could not be made: " + error);
      if (o) eng::Object::Destroy(o);
      return;
    }
    o->localPosition = {0, 0, 0};
    o->localScale = {1, 1, 1};
    o->localRotation = 0;
    view->SetEntry(e);
    _entries.push_back(view);
  }
}

void ShopAdEntry::Describe(eng::ClassBuilder<ShopAdEntry>& b) {
  b.Field("_title", &ShopAdEntry::_title)
      .Field("_picture", &ShopAdEntry::_picture)
      .Field("_discountMark", &ShopAdEntry::_discountMark)
      .Field("_discountLabel", &ShopAdEntry::_discountLabel)
      .Field("_timeLimitedMark", &ShopAdEntry::_timeLimitedMark)
      .Field("_timeLabel", &ShopAdEntry::_timeLabel)
      .Field("_rewardImage", &ShopAdEntry::_rewardImage)
      .Field("_rewardCount", &ShopAdEntry::_rewardCount)
      .Handler("WatchAdvert", &ShopAdEntry::WatchAdvert);
}

void ShopAdList::Describe(eng::ClassBuilder<ShopAdList>& b) {
  b.Field("_content", &ShopAdList::_content).Field("_entryTemplate", &ShopAdList::_entryTemplate);
}

}  // namespace tf
