#include "game/meta/reward_pools.h"

#include "engine/resources/resources.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/meta/reward_effect.h"
#include "game/toolkit/pool/pool_manager.h"

namespace tf {

namespace {

// One flying piece: its picture, or a plain disc of its colour while the picture is missing.
ObjectTemplate Piece(const char* name, const char* picture, eng::Color fallback) {
  return [name, picture, fallback](eng::Object* parent) {
    eng::Object* o = eng::Object::Create(name, parent);
    eng::ui::RectOf(o)->sizeDelta = {84, 84};
    auto* img = o->AddComponent<eng::ui::Image>();
    img->raycastTarget = false;
    if (auto s = eng::OptionalSprite(picture)) img->SetSprite(s);
    else img->SetColor(fallback);
    o->AddComponent<RecyclableObject>();
    return o;
  };
}

}  // namespace

void AddRewardEffectPools(PoolManager& pools) {
  // Ten of each cover one full burst; a bigger one grows the pool.
  pools.AddPool({RewardEffect::kCoinPool, Piece("Coin", "Textures/Meta/coin", eng::Color::FromRGBA8(255, 200, 40)), 10});
  pools.AddPool({RewardEffect::kGemPool, Piece("Gem", "Textures/Meta/gem", eng::Color::FromRGBA8(90, 200, 255)), 10});
  pools.AddPool(
      {RewardEffect::kCashPool, Piece("CatCoin", "Textures/Meta/cat_coin", eng::Color::FromRGBA8(255, 140, 170)), 10});
}

}  // namespace tf
