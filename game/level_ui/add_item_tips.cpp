#include "game/level_ui/add_item_tips.h"

#include "engine/layout/properties.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/board/boost.h"

namespace tf {

void AddItemTips::SetContent(const ShopItemWrap& item) {
  content = item;
  eng::SpritePtr picture;
  bool known = true;
  switch (item.shopItemType) {
    case ShopItemType::Booster: {
      int pic = Boost::PictureOf(item.boosterType);
      picture = pic > 0 ? eng::OptionalSprite("Textures/Boost/" + std::to_string(pic)) : nullptr;
      known = picture != nullptr;  // a booster without its picture shows nothing
      break;
    }
    case ShopItemType::Coin: picture = CoinImage; break;
    case ShopItemType::Health: picture = LifeImage; break;
    case ShopItemType::CatCoin: picture = CatCoinImage; break;
  }
  if (known) {
    if (_image && picture) _image->SetSprite(picture);
    if (_text) _text->SetText("+ " + std::to_string(item.count));
  }
  // To 300 above its anchor, moved through its rectangle so the layout keeps it there.
  eng::ui::RectTransform* rt = eng::ui::RectOf(gameObject());
  float fromY = rt->anchoredPosition.y;
  auto s = eng::NewTweenSequence(gameObject());
  s.Append(eng::DoValue(rt, fromY, 300, 2.f, [rt](float y) { rt->anchoredPosition.y = y; }));
  if (_image) s.Append(eng::DoFade(_image, 0, 1.f));
  if (_text) {
    if (_image) s.Join(eng::DoFade(_text, 0, 1.f));
    else s.Append(eng::DoFade(_text, 0, 1.f));
  }
  eng::Object* self = gameObject();
  s.AppendCallback([self] { eng::Object::Destroy(self); });
}

void AddItemTips::Describe(eng::ClassBuilder<AddItemTips>& b) {
  b.Field("CoinImage", &AddItemTips::CoinImage)
      .Field("CatCoinImage", &AddItemTips::CatCoinImage)
      .Field("LifeImage", &AddItemTips::LifeImage)
      .Field("_image", &AddItemTips::_image)
      .Field("_text", &AddItemTips::_text);
}

}  // namespace tf
