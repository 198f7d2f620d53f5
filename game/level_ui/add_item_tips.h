#pragma once
#include "engine/core/object.h"
#include "engine/render/image.h"
#include "game/level_ui/shop_item_wrap.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

namespace eng {
template <class C> class ClassBuilder;
}

namespace tf {

// A short "+ N" notice that floats up, fades and removes itself. Notices under one parent (a
// batch of rewards, 0.8 s apart) stack: a newer one pushes the older ones up rather than
// covering them while they fade.
class AddItemTips : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<AddItemTips>& b);
  static constexpr float kStackSpacing = 12;  // between two stacked notices
  // Settings: the pictures for coins, cat coins and lives, the notice's picture and text, and
  // its backing (optional), which fades with them.
  eng::SpritePtr CoinImage, CatCoinImage, LifeImage;
  eng::ui::Image* _image = nullptr;
  eng::ui::Text* _text = nullptr;
  eng::ui::Image* _back = nullptr;
  ShopItemWrap content;

  // Picture and text for the item, then the float-and-fade.
  void SetContent(const ShopItemWrap& item);

 protected:
  void LateUpdate() override;

 private:
  float riseY_ = 0;     // where the float alone has taken it
  uint64_t order_ = 0;  // 0 until it floats; later notices have larger numbers
};

// Marks where reward notices float while its object is active: a dialog puts one on a node
// clear of what the player reads there (the clear dialog's, under its buttons). Without one
// they float over the middle of the screen.
class AddItemTipsPlace : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<AddItemTipsPlace>& b);
};

}  // namespace tf
