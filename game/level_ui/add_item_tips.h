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

// A short "+ N" notice that floats up, fades and removes itself.
class AddItemTips : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<AddItemTips>& b);
  // Settings: the pictures for coins, cat coins and lives, and the notice's picture and text.
  eng::SpritePtr CoinImage, CatCoinImage, LifeImage;
  eng::ui::Image* _image = nullptr;
  eng::ui::Text* _text = nullptr;
  ShopItemWrap content;

  // Picture and text for the item, then the float-and-fade.
  void SetContent(const ShopItemWrap& item);
};

}  // namespace tf
