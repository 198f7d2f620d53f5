#include "game/board/board_pieces.h"

#include <algorithm>

#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"

namespace tf {

using eng::Object;
using eng::Vec3;

namespace {
eng::Resources* Res() {
  eng::Engine* e = eng::Engine::TryGet();
  return e ? e->Service<eng::Resources>() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- bubble

eng::Object* Bubble::image() const { return object()->Find("Image"); }

void Bubble::SetStatus(bool active) {
  if (active == isActived) return;
  isActived = active;
  if (Object* img = image()) eng::DoScale(img, active ? 1.f : 0.8f, 0.3f).SetEase(eng::Ease::OutBounce);
}

// ---------------------------------------------------------------- boost

int Boost::PictureOf(BoostType t) {
  switch (t) {
    case BoostType::Hammer: return 6;
    case BoostType::MissileH: return 1;
    case BoostType::MissileV: return 2;
    case BoostType::MissileHH:
    case BoostType::MissileHV:
    case BoostType::MissileVV: return 8;
    case BoostType::Bomb: return 3;
    case BoostType::BombMissileH:
    case BoostType::BombMissileV: return 7;
    case BoostType::BigBomb: return 4;
    case BoostType::MagicBall: return 5;
    default: return 0;
  }
}

BoostType Boost::AddBoostType(BoostType a, BoostType b) {
  return static_cast<BoostType>(std::min((int)a + (int)b, (int)BoostType::MagicBall));
}

void Boost::Awake() {
  mahjongTypes = MahjongTypes::boost;
  number = 1;
}

void Boost::SetBoostType(BoostType t) {
  type = t;
  int pic = PictureOf(t);
  if (pic > 0 && face)
    if (eng::Resources* r = Res())
      if (auto s = r->LoadSprite("Textures/Boost/" + std::to_string(pic))) face->sprite = s;
  Object* o = object();
  auto squash = eng::NewTweenSequence(o);
  squash.Append(eng::DoScale(o, Vec3{1.1f, 0.9f, 1}, 0.05f));
  squash.Join(eng::DoScale(o, Vec3{0.9f, 1.1f, 1}, 0.05f));
  squash.Append(eng::DoScale(o, Vec3{1, 1, 1}, 0.05f));
}

eng::Seq<> Boost::DestroyIt() {
  eng::Handle<Boost> self(this);
  Object* o = object();
  auto s = eng::NewTweenSequence(o);
  s.Append(eng::DoScale(o, Vec3{1.2f, 1.2f, 1}, 0.2f));
  s.Append(eng::DoScale(o, Vec3{0.01f, 0.01f, 0.01f}, 0.1f));
  co_await s;
  if (!self) co_return;
  Object::Destroy(o);  // boosts are not pooled
}

void RegisterBoardPieceTemplates() {
  eng::Resources* r = Res();
  if (!r) return;
  r->RegisterTemplate(Boost::kTemplatePath, [](Object* parent) {
    PieceLook look;
    look.picture = "Boost/3";
    look.withLocks = false;
    look.withTrail = false;
    look.withNumber = false;
    return BuildPiece<Boost>(parent, "Boost", look)->object();
  });
}

}  // namespace tf
