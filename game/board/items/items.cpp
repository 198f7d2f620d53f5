/*
 * Gives the item pieces their reactions and removal animations, and registers the templates they
 * and the bubbles are built from. A template builds the object, and Awake then sets the kind that
 * the rest of the board goes by. Removal runs as a coroutine: pointer hits stop, running tweens
 * are killed, the piece swells and shrinks, and it is then freed. The coroutines hold a Handle
 * across the wait, because the piece can be destroyed while its tween runs.
 */
#include "game/board/items/items.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"
#include "game/board/boost.h"
#include "game/board/items/bubble.h"
#include "game/board/level_context.h"

namespace tf {

using eng::Object;
using eng::Vec3;

namespace {

eng::Resources* Res() { return eng::TryRes(); }

eng::SpritePtr Sprite(const std::string& path) { return eng::OptionalSprite(path); }

// A removed item takes no more pointer hits while it waits to be freed.
void StopHits(Mahjong* m) {
  if (auto* c = m->object()->GetComponent<eng::Collider2D>()) c->SetEnabled(false);
}

// Swell to 1.2, then shrink to nothing; the piece is freed once the board has settled.
eng::Seq<> SwellAndVanish(Mahjong* m, float up, float down, float removeAfter) {
  eng::Handle<Mahjong> self(m);
  Object* o = m->object();
  StopHits(m);
  // An older tween on the same object would go on writing its scale against the new sequence.
  eng::KillTarget(o);
  auto s = eng::NewTweenSequence(o);
  s.Append(eng::DoScale(o, Vec3{1.2f, 1.2f, 1}, up));
  s.Append(eng::DoScale(o, Vec3{0, 0, 0}, down));
  co_await s;
  // After the wait `m` may dangle, so only the handle is asked.
  if (!self) co_return;
  RemoveWhenBoardSettles(self.get(), removeAfter);
}

}  // namespace

void SetItemLockLevel(Mahjong* item, int level) {
  if (!item) return;
  // A level of 5 becomes 2 and -1 becomes 0; the overlays are refreshed after the store because
  // they show the stored value.
  item->lockedLevel = std::clamp(level, 0, 2);
  item->UpdateLocks();
}

eng::TweenHandle ShakeScale(Object* o, float duration, float strength, int vibrato, float randomness) {
  if (!o) return {};
  Vec3 base = o->localScale;
  // 10 shakes a second over 0.5 s give 5. The minimum of 1 keeps `dirs` from being empty, since
  // the callback indexes it.
  int shakes = std::max(1, (int)std::round(vibrato * duration));
  // Each shake turns away from the last by up to `randomness` degrees.
  auto dirs = std::make_shared<std::vector<eng::Vec2>>();
  float angle = eng::Rng().Range(0.f, 360.f);
  for (int i = 0; i < shakes; ++i) {
    // Half a turn plus the random part sends successive shakes to roughly opposite sides.
    angle += 180.f + eng::Rng().Range(-randomness, randomness);
    dirs->push_back({std::cos(angle * eng::kDegToRad), std::sin(angle * eng::kDegToRad)});
  }
  eng::Handle<Object> h(o);
  return eng::DoValue(o, 0.f, 1.f, duration, [h, base, dirs, strength, shakes](float t) {
           Object* ob = h.get();
           if (!ob) return;
           // The last step writes the exact starting scale, so no rounding rest stays on the
           // object.
           if (t >= 1.f) {
             ob->localScale = base;
             return;
           }
           // With 5 shakes and strength 0.3, t = 0.5 gives k = 2.5: shake 2, halfway through,
           // where the sine is 1 and the fade 0.5, so the offset is 0.15. Each shake starts and
           // ends at offset 0, which hides the change of direction.
           float k = t * shakes;
           int i = std::min((int)k, shakes - 1);
           float within = k - i;
           float amp = strength * (1.f - t) * std::sin(within * 3.14159265f);
           eng::Vec2 d = (*dirs)[i];
           ob->localScale = {base.x + d.x * amp, base.y + d.y * amp, base.z};
         })
      .SetEase(eng::Ease::Linear);
}

// ---------------------------------------------------------------- apple tree

void AppleTree::Awake() {
  mahjongTypes = MahjongTypes::appleTree;
  disableDestroy = true;
}

void AppleTree::Shake() {
  Object* img = object()->Find("Image");
  if (!img) return;
  // ShakeScale settles on the scale it finds at its start, so a shake still running has to be
  // ended first.
  eng::KillTarget(img, true);
  ShakeScale(img, 0.5f, 0.3f, 10, 90);
}

eng::Seq<> AppleTree::DestroyIt() {
  eng::Handle<AppleTree> self(this);
  Object* o = object();
  StopHits(this);
  eng::KillTarget(o);
  auto s = eng::NewTweenSequence(o);
  s.Append(eng::DoScale(o, Vec3{1.2f, 1.2f, 1}, 0.2f));
  s.Append(eng::DoScale(o, Vec3{0, 0, 0}, 0.1f));
  co_await s;
  // Unlike SwellAndVanish, this frees the object as soon as the tween ends and does not wait for
  // the board to settle.
  if (!self) co_return;
  Object::Destroy(o);
}

// ---------------------------------------------------------------- balloon

void Balloon::Awake() { mahjongTypes = MahjongTypes::balloon; }

eng::Seq<> Balloon::DestroyIt() { return SwellAndVanish(this, 0.2f, 0.1f, 5.f); }

// ---------------------------------------------------------------- chest

void Chest::Awake() { mahjongTypes = MahjongTypes::chest; }

void Chest::Unlock() {
  if (lockedLevel <= 0) return;
  --lockedLevel;
  UpdateLocks();
  if (eng::Resources* r = Res())
    if (Object* fx = r->Instantiate(chestBreakEffect, object())) {
      fx->localPosition = {0, 0, 0};
      // The level has already been lowered here: going from 2 to 1 mirrors the effect, going from
      // 1 to 0 shows it unmirrored.
      fx->localScale = lockedLevel == 1 ? Vec3{-1, 1, 1} : Vec3{1, 1, 1};
    }
  LevelFeedback::Play(ActiveLevelContext().feedback.chestBroken);
  ShakeScale(object(), 0.5f, 0.3f, 10, 90);
}

eng::Seq<> Chest::DestroyIt() { return SwellAndVanish(this, 0.3f, 0.3f, 5.f); }

BoostType Chest::OpenType() {
  if (boostType != BoostType::None) return boostType;
  static constexpr BoostType kinds[] = {BoostType::Bomb, BoostType::MissileH, BoostType::MissileV};
  // `kinds` has indexes 0 to 2, so this relies on Range leaving out its upper bound for whole
  // numbers.
  return kinds[eng::Rng().Range(0, 3)];
}

// ---------------------------------------------------------------- toy

void Toy::Awake() {
  mahjongTypes = MahjongTypes::toy;
  disableDestroy = true;
}

eng::Seq<> Toy::DestroyIt() { return SwellAndVanish(this, 0.3f, 0.3f, 5.f); }

// ---------------------------------------------------------------- templates

void RegisterItemTemplates() {
  eng::Resources* r = Res();
  if (!r) return;
  struct Entry {
    const char* path;
    const char* picture;
    bool locks;
    std::function<Mahjong*(Object*, const PieceLook&)> build;
  };
  const Entry entries[] = {
      {AppleTree::kTemplatePath, "Pieces/apple_tree", true,
       [](Object* p, const PieceLook& l) { return BuildPiece<AppleTree>(p, "appleTree", l); }},
      {Balloon::kTemplatePath, "Pieces/balloon", true,
       [](Object* p, const PieceLook& l) { return BuildPiece<Balloon>(p, "balloon", l); }},
      {Chest::kTemplatePath, "Pieces/chest", true,
       [](Object* p, const PieceLook& l) { return BuildPiece<Chest>(p, "chest", l); }},
      {Toy::kTemplatePath, "Pieces/toy", false, [](Object* p, const PieceLook& l) { return BuildPiece<Toy>(p, "toy", l); }},
  };
  for (const Entry& e : entries)
    r->RegisterTemplate(e.path, [e](Object* parent) {
      PieceLook look;
      look.picture = e.picture;
      look.withLocks = e.locks;
      look.withTrail = false;
      look.withNumber = false;
      return e.build(parent, look)->object();
    });
  r->RegisterTemplate(Bubble::kTemplatePath, [](Object* parent) {
    Object* o = Object::Create("Bubble", parent);
    o->AddComponent<Bubble>();
    Object* img = Object::Create("Image", o);
    auto* s = img->AddComponent<eng::SpriteRenderer>(Sprite("Textures/Pieces/bubble"));
    // Drawn over the piece it holds, see-through, so the player sees which tiles sit in one.
    s->size = eng::Vec2{1.2f, 1.2f};
    s->tint = {1, 1, 1, 0.55f};
    s->sortingOrder = tile_order::kLock + 1;
    // Shrunk until a piece sits on it: the board sets every bubble's look after the build.
    img->localScale = {0.8f, 0.8f, 1};
    return o;
  });
}

}  // namespace tf
