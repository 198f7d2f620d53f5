#pragma once
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/shop/shop_config.h"

namespace eng::ui {
class Button;
class Image;
class Text;
}  // namespace eng::ui

namespace tf {

// One advert entry of the shop page: its title, picture, marks and first reward; its button
// plays a rewarded advert and, when watched, gives every reward of the entry at once.
class ShopAdEntry : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<ShopAdEntry>& b);
  static constexpr const char* kTemplate = "UI/ShopAdEntry";
  static constexpr const char* kPlacement = "ShopAd";
  eng::ui::Text* _title = nullptr;
  eng::ui::Image* _picture = nullptr;
  eng::Object* _discountMark = nullptr;
  eng::ui::Text* _discountLabel = nullptr;
  eng::Object* _timeLimitedMark = nullptr;
  eng::ui::Text* _timeLabel = nullptr;
  eng::ui::Image* _rewardImage = nullptr;
  eng::ui::Text* _rewardCount = nullptr;

  void SetEntry(const ShopEntry& entry);
  const ShopEntry& entry() const { return _entry; }
  // The button.
  void WatchAdvert();

  // "x 5" for counts up to 100, the bare number above.
  static std::string CountText(int count);
  // Seconds left of the day's offer: it runs for 24 hours from local midnight.
  static int SecondsLeftToday();

 protected:
  void Update() override;

 private:
  void ShowTime();
  ShopEntry _entry;
  float _sinceTick = 0;
};

// The shop page's advert list: one entry view per advert entry of the shop configuration,
// made in configuration order when the page starts.
class ShopAdList : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<ShopAdList>& b);
  eng::Object* _content = nullptr;  // where the entries go; its own object when unset
  std::string _entryTemplate = ShopAdEntry::kTemplate;
  const std::vector<ShopAdEntry*>& entries() const { return _entries; }

 protected:
  void Start() override;

 private:
  std::vector<ShopAdEntry*> _entries;
};

}  // namespace tf
