/*
 * Shows one reward as a picture with "+ N", floats it upward, fades it out and destroys its
 * object. SetContent starts the whole run and stamps the notice with a rising order number. The
 * tween writes only riseY_; LateUpdate turns that into the real position each frame, lifting it
 * where newer siblings need the room.
 */
#include "game/level_ui/add_item_tips.h"

#include <algorithm>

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
  // Coins, lives and cat coins stay known even with no picture set: the text still changes and the
  // image keeps the sprite it had.
  if (known) {
    if (_image && picture) _image->SetSprite(picture);
    if (_text) _text->SetText("+ " + std::to_string(item.count));
  }
  // To 300 above its anchor, moved through its rectangle so the layout keeps it there.
  static uint64_t floated = 0;
  // One counter serves all notices, so a larger number means a later start, whatever the parent.
  order_ = ++floated;
  eng::ui::RectTransform* rt = eng::ui::RectOf(gameObject());
  riseY_ = rt->anchoredPosition.y;
  auto s = eng::NewTweenSequence(gameObject());
  s.Append(eng::DoValue(rt, riseY_, 300, 2.f, [this](float y) { riseY_ = y; }));
  // Picture, text and backing fade together.
  bool first = true;
  // The first fade present is appended after the 2 s float and the rest join it, so the notice
  // lasts 3 s. A missing part gives an empty handle and is skipped.
  for (eng::TweenHandle fade : {_image ? eng::DoFade(_image, 0, 1.f) : eng::TweenHandle{},
                                _text ? eng::DoFade(_text, 0, 1.f) : eng::TweenHandle{},
                                _back ? eng::DoFade(_back, 0, 1.f) : eng::TweenHandle{}}) {
    if (!fade) continue;
    if (first) s.Append(fade);
    else s.Join(fade);
    first = false;
  }
  eng::Object* self = gameObject();
  s.AppendCallback([self] { eng::Object::Destroy(self); });
}

void AddItemTips::LateUpdate() {
  if (!order_) return;
  eng::ui::RectTransform* rt = eng::ui::RectOf(gameObject());
  float y = riseY_;
  // At least a notice's height plus the spacing above every newer sibling notice.
  if (eng::Object* parent = gameObject()->parent())
    for (const auto& child : parent->children()) {
      auto* other = child->GetComponent<AddItemTips>();
      if (!other || other->order_ <= order_ || child->IsDestroying() || !child->activeInHierarchy()) continue;
      eng::ui::RectTransform* ort = eng::ui::RectOf(child.get());
      // Half of both heights is the distance at which the two just touch. With both 80 high and
      // the newer one at 100, this one sits at 100 + 80 + 12 = 192 or higher.
      y = std::max(y, ort->anchoredPosition.y + (ort->rect().height + rt->rect().height) / 2 + kStackSpacing);
    }
  rt->anchoredPosition.y = y;
}

void AddItemTips::Describe(eng::ClassBuilder<AddItemTips>& b) {
  b.Field("CoinImage", &AddItemTips::CoinImage)
      .Field("CatCoinImage", &AddItemTips::CatCoinImage)
      .Field("LifeImage", &AddItemTips::LifeImage)
      .Field("_image", &AddItemTips::_image)
      .Field("_text", &AddItemTips::_text)
      .Field("_back", &AddItemTips::_back);
}

void AddItemTipsPlace::Describe(eng::ClassBuilder<AddItemTipsPlace>&) {}

}  // namespace tf
