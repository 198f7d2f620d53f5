/*
 * Builds boost tiles: their pictures, merging, the pieces they clear, their blasts and their
 * removal. The blasts are objects assembled in code and registered as templates, which a boost
 * instantiates by path. A firing collects its area in GetBoostItems, which leaves it in
 * destroyMahjongs for PlayEffects to draw lightning to; DestroyIt comes after that. DestroyIt sets
 * going_ at its start, which keeps a later firing of the chain from taking the boost again. The
 * sequences hold a handle to the boost and test it after waiting, since the object may be gone by
 * then.
 */
#include "game/board/boost.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"
#include "game/board/board.h"
#include "game/board/grid_rules.h"
#include "game/board/items/items.h"
#include "game/board/lighting_effect.h"
#include "game/board/level_context.h"

namespace tf {

using eng::Color;
using eng::Object;
using eng::Vec3;

namespace {

eng::Resources* Res() { return eng::TryRes(); }

eng::SpritePtr Sprite(const std::string& path) { return eng::OptionalSprite(path); }

// ---------------------------------------------------------------- effect parts

// A ring (or any round picture) that grows from `from` to `to` world units and fades out.
void Ring(Object* parent, const std::string& picture, Color c, float from, float to, float seconds, float delay,
          int order) {
  Object* o = Object::Create("Ring", parent);
  auto* sr = o->AddComponent<eng::SpriteRenderer>(Sprite(picture));
  // At a size of one unit, the local scale is the ring's width in world units while its parents
  // are unscaled.
  sr->size = eng::Vec2{1, 1};
  sr->tint = c;
  sr->sortingOrder = order;
  o->localScale = {from, from, 1};
  // Both tweens share the delay, so a delayed ring stands at its `from` size until they start.
  // Nothing here frees it; it goes with its parent.
  eng::DoScale(o, Vec3{to, to, 1}, seconds).SetDelay(delay).SetEase(eng::Ease::OutCubic);
  eng::DoFade(sr, 0.f, seconds).SetDelay(delay).SetEase(eng::Ease::InQuad);
}

// Settings for one burst of particles; an effect sets only what differs from the defaults. `a` and
// `b` are the two start colours, and `spin` is the largest turning speed in either direction.
struct BurstSpec {
  int count = 20;
  float speedMin = 2, speedMax = 6;
  float sizeMin = 0.2f, sizeMax = 0.5f;
  float lifeMin = 0.4f, lifeMax = 0.8f;
  Color a = Color::White(), b = Color::White();
  float drag = 2;
  eng::Vec2 gravity{0, 0};
  float spin = 0;
  float radius = 0;
  float delay = 0;
  float direction = 90, spread = 360;
  const char* picture = "Textures/Effects/spark";
  int order = 50;
};

// Emits all `count` particles at once after the delay. They shrink and fade out, and the stop
// action then removes the burst.
void Burst(Object* parent, const BurstSpec& s) {
  Object* o = Object::Create("Burst", parent);
  auto* p = o->AddComponent<eng::ParticleSystem>();
  p->sprite = Sprite(s.picture);
  p->duration = 0.2f;
  p->startDelay = s.delay;
  p->bursts = {{0.f, s.count}};
  p->startLifetimeMin = s.lifeMin;
  p->startLifetimeMax = s.lifeMax;
  p->startSpeedMin = s.speedMin;
  p->startSpeedMax = s.speedMax;
  p->startSizeMin = s.sizeMin;
  p->startSizeMax = s.sizeMax;
  p->startColor = s.a;
  p->startColorAlt = s.b;
  p->drag = s.drag;
  p->gravity = s.gravity;
  // The range is symmetric, so a spin of 400 gives speeds from -400 to 400 and pieces turn both
  // ways.
  p->angularVelocityMin = -s.spin;
  p->angularVelocityMax = s.spin;
  p->shapeRadius = s.radius;
  p->direction = s.direction;
  p->spread = s.spread;
  p->sizeOverLifeEnd = 0.2f;
  p->colorOverLifeEnd = {1, 1, 1, 0};
  p->stopAction = eng::ParticleStopAction::Destroy;
  p->sortingOrder = s.order;
}

// A bright bar that shoots out along a row or a column and fades: the missile part of a blast.
void Streak(Object* parent, bool vertical, float length, Color c, float width, int order) {
  Object* o = Object::Create("Streak", parent);
  auto* sr = o->AddComponent<eng::SpriteRenderer>(Sprite("Textures/Effects/dot"));
  sr->size = eng::Vec2{1, 1};
  sr->tint = c;
  sr->sortingOrder = order;
  if (vertical) {
    o->localScale = {width, 0.2f, 1};
    eng::DoScaleY(o, length, 0.25f).SetEase(eng::Ease::OutCubic);
  } else {
    o->localScale = {0.2f, width, 1};
    eng::DoScaleX(o, length, 0.25f).SetEase(eng::Ease::OutCubic);
  }
  // The stretch ends at 0.25 s; the fade starts at 0.15 s and ends at 0.6 s, so the full-length
  // bar is seen fading.
  eng::DoFade(sr, 0.f, 0.45f).SetDelay(0.15f);
}

// The root destroys itself and its parts after `life` seconds, so `life` has to outlast the
// slowest part. In a bomb blast that is the smoke: 0.1 s delay plus 1.1 s life, within the 1.4 s
// given.
Object* EffectRoot(Object* parent, const char* name, float life) {
  Object* o = Object::Create(name, parent);
  eng::Delay(o, life, [o] { Object::Destroy(o); });
  return o;
}

constexpr Color kFire1 = Color::FromRGBA8(255, 214, 64), kFire2 = Color::FromRGBA8(255, 112, 36);
constexpr Color kWhite = Color::White();

// `scale` sizes the rings and the particle counts, speeds and sizes; the 1.2 limit only picks the
// object's name.
Object* BombBlast(Object* parent, float scale) {
  Object* o = EffectRoot(parent, scale > 1.2f ? "BigBombBlast" : "BombBlast", 1.4f);
  float reach = 1.7f * scale;  // half the blast's width: 1.5 cells for a bomb, 2.5 for a big one
  // A white-hot core, an orange fireball over the whole area, then two shock rings.
  Ring(o, "Textures/Effects/dot", {1, 0.98f, 0.85f, 1}, 0.6f, reach * 2.2f, 0.22f, 0, 57);
  // The fireball ends 2.6 times `reach` wide: 1.7 * 2.6 = 4.42 units for scale 1, and 2.72 * 2.6 =
  // about 7.07 for scale 1.6.
  Ring(o, "Textures/Effects/dot", {1, 0.55f, 0.15f, 0.85f}, 0.8f, reach * 2.6f, 0.5f, 0.04f, 55);
  Ring(o, "Textures/Effects/ring", kFire1, 0.5f, reach * 3.0f, 0.45f, 0, 58);
  Ring(o, "Textures/Effects/ring", kFire2, 0.3f, reach * 2.2f, 0.55f, 0.1f, 56);
  BurstSpec fire;
  // The cast cuts off the fraction: at scale 1.6, 76.8 becomes 76 sparks.
  fire.count = (int)(48 * scale);
  fire.speedMin = 3.f * scale;
  fire.speedMax = 9.f * scale;
  fire.sizeMin = 0.5f;
  fire.sizeMax = 1.2f * scale;
  fire.a = kFire1;
  fire.b = kFire2;
  fire.drag = 3.5f;
  fire.lifeMin = 0.35f;
  fire.lifeMax = 0.8f;
  fire.order = 59;
  Burst(o, fire);
  BurstSpec smoke;
  smoke.count = (int)(14 * scale);
  smoke.picture = "Textures/Effects/dot";
  smoke.speedMin = 0.8f;
  smoke.speedMax = 2.5f * scale;
  smoke.sizeMin = 0.6f;
  smoke.sizeMax = 1.2f * scale;
  smoke.a = {0.45f, 0.4f, 0.38f, 0.7f};
  smoke.b = {0.3f, 0.28f, 0.28f, 0.6f};
  smoke.lifeMin = 0.6f;
  smoke.lifeMax = 1.1f;
  // Positive y makes the smoke rise, while the stars below get -7 and fall.
  smoke.gravity = {0, 1.2f};
  smoke.delay = 0.1f;
  smoke.order = 48;
  Burst(o, smoke);
  BurstSpec stars;
  stars.picture = "Textures/Effects/star";
  stars.count = (int)(8 * scale);
  stars.speedMin = 3;
  stars.speedMax = 6 * scale;
  stars.sizeMin = 0.3f;
  stars.sizeMax = 0.55f;
  stars.spin = 400;
  stars.gravity = {0, -7};
  stars.drag = 1;
  stars.order = 58;
  Burst(o, stars);
  return o;
}

// Reuses the plain bomb blast with its root, so the streaks added here live under the same 1.4 s
// limit; they have faded by 0.6 s.
Object* BombMissileBlast(Object* parent) {
  Object* o = BombBlast(parent, 1.f);
  o->SetName("BombMissileBlast");
  // Three rows and three columns light up.
  const Color c = Color::FromRGBA8(120, 220, 255, 230);
  // i runs over -1, 0 and 1, which puts the streaks on the centre cell and one cell to either
  // side; the middle one is drawn wider.
  for (int i = -1; i <= 1; ++i) {
    Object* h = Object::Create("Row", o);
    h->localPosition = {0, i * Configs::MahjongRect.y, 0};
    Streak(h, false, 26, c, i == 0 ? 1.0f : 0.6f, 54);
    Object* v = Object::Create("Column", o);
    v->localPosition = {i * Configs::MahjongRect.x, 0, 0};
    Streak(v, true, 30, c, i == 0 ? 0.9f : 0.55f, 54);
  }
  return o;
}

Object* MagicBallBlast(Object* parent) {
  Object* o = EffectRoot(parent, "MagicBallBlast", 2.0f);
  const Color rainbow[] = {Color::FromRGBA8(255, 82, 82), Color::FromRGBA8(255, 196, 0), Color::FromRGBA8(105, 240, 174),
                           Color::FromRGBA8(64, 196, 255), Color::FromRGBA8(224, 64, 251)};
  Ring(o, "Textures/Effects/dot", {1, 1, 1, 0.9f}, 0.5f, 6.f, 0.35f, 0, 58);
  // The rings end at 9, 12.5, 16, 19.5 and 23 units, start 0.1 s apart and sort from 57 down to
  // 53, so the earlier, smaller ones stay on top.
  for (int i = 0; i < 5; ++i) Ring(o, "Textures/Effects/ring", rainbow[i], 0.6f, 9.f + i * 3.5f, 0.9f, i * 0.1f, 57 - i);
  for (int i = 0; i < 5; ++i) {
    BurstSpec s;
    s.count = 26;
    s.a = rainbow[i];
    // The second colour lies two places further on and wraps round: burst 3 mixes with colour 0,
    // burst 4 with colour 1.
    s.b = rainbow[(i + 2) % 5];
    s.speedMin = 4;
    s.speedMax = 13;
    s.sizeMin = 0.3f;
    s.sizeMax = 0.75f;
    s.lifeMin = 0.6f;
    s.lifeMax = 1.2f;
    s.drag = 1.5f;
    s.delay = i * 0.08f;
    Burst(o, s);
  }
  BurstSpec stars;
  stars.picture = "Textures/Effects/star";
  stars.count = 30;
  stars.speedMin = 2;
  stars.speedMax = 10;
  stars.sizeMin = 0.35f;
  stars.sizeMax = 0.7f;
  stars.spin = 360;
  stars.lifeMin = 0.8f;
  stars.lifeMax = 1.4f;
  stars.drag = 1;
  stars.a = Color::FromRGBA8(255, 241, 118);
  stars.b = kWhite;
  stars.order = 59;
  Burst(o, stars);
  return o;
}

// SetBoostType shows one of the two variants; the strong one is larger, adds a second ring and
// throws stars instead of sparks.
Object* CreateEffect(Object* parent, bool strong) {
  Object* o = EffectRoot(parent, strong ? "BoostCreateStrong" : "BoostCreate", 1.0f);
  Color ring = strong ? Color::FromRGBA8(255, 215, 64) : Color::FromRGBA8(255, 255, 255, 220);
  Ring(o, "Textures/Effects/ring", ring, 0.4f, strong ? 3.2f : 2.0f, strong ? 0.5f : 0.35f, 0, 30);
  if (strong) Ring(o, "Textures/Effects/ring", Color::FromRGBA8(255, 128, 171), 0.3f, 2.4f, 0.55f, 0.1f, 29);
  BurstSpec s;
  s.picture = strong ? "Textures/Effects/star" : "Textures/Effects/spark";
  s.count = strong ? 16 : 8;
  s.speedMin = 1.5f;
  s.speedMax = strong ? 4.5f : 3.f;
  s.sizeMin = 0.2f;
  s.sizeMax = strong ? 0.5f : 0.35f;
  s.spin = strong ? 300 : 0;
  s.lifeMin = 0.3f;
  s.lifeMax = 0.6f;
  s.a = strong ? Color::FromRGBA8(255, 241, 118) : kWhite;
  s.b = strong ? Color::FromRGBA8(255, 171, 64) : Color::FromRGBA8(255, 236, 179);
  s.order = 31;
  Burst(o, s);
  return o;
}

// Climbs the parents to the nearest Board; null if the piece hangs under none.
Board* BoardOf(const Mahjong* m) {
  for (Object* o = m->object()->parent(); o; o = o->parent())
    if (auto* b = o->GetComponent<Board>()) return b;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- types

int Boost::PictureOf(BoostType t) {
  // Types may share a picture. The 0 is also a rule: HasArea takes it as clearing nothing and
  // SetBoostType leaves the face alone, so a new type needs a case here before the player's
  // booster accepts it.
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

// Merging adds the enum's numbers and caps the sum at MagicBall, so renumbering BoostType changes
// what merges produce.
BoostType Boost::AddBoostType(BoostType a, BoostType b) {
  return static_cast<BoostType>(std::min((int)a + (int)b, (int)BoostType::MagicBall));
}

void Boost::Awake() {
  // MakeBoost reads this kind to leave boosts out of the score.
  mahjongTypes = MahjongTypes::boost;
  number = 1;
}

void Boost::Start() {
  // Plays once per boost; a merge that raises the type later does not repeat it.
  LevelFeedback::Play(ActiveLevelContext().feedback.createBooster);
}

// Returns null without resources or when the template gives no object, so a caller that uses the
// result has to test it.
eng::Object* Boost::MakeEffect(const std::string& path, Object* parent, Vec3 localPos) {
  eng::Resources* r = Res();
  Object* fx = r ? r->Instantiate(path, parent) : nullptr;
  if (!fx) return nullptr;
  fx->localPosition = localPos;
  fx->localScale = Vec3::One();
  return fx;
}

void Boost::SetBoostType(BoostType t) {
  type = t;
  int pic = PictureOf(t);
  // A picture that cannot be loaded leaves the old one on the face.
  if (pic > 0 && face)
    if (eng::Resources* r = Res())
      if (auto s = r->LoadSprite("Textures/Boost/" + std::to_string(pic))) face->sprite = s;
  // Type values below 8 get the plain creation effect, 8 and above the strong one.
  MakeEffect((int)t < 8 ? normalCreateEffect : strongCreateEffect, object(), {0, 0, 0});
  Object* o = object();
  auto squash = eng::NewTweenSequence(o);
  squash.Append(eng::DoScale(o, Vec3{1.1f, 0.9f, 1}, 0.05f));
  squash.Join(eng::DoScale(o, Vec3{0.9f, 1.1f, 1}, 0.05f));
  squash.Append(eng::DoScale(o, Vec3{1, 1, 1}, 0.05f));
}

// ---------------------------------------------------------------- merging

eng::Seq<> Boost::MergeBooster(std::vector<Boost*> boosts, PieceGrid<Mahjong>& grid) {
  // Without neighbours the type stays as it is.
  if (boosts.empty()) co_return;
  eng::Handle<Boost> self(this);
  std::vector<eng::Handle<Boost>> near;
  std::vector<eng::TweenHandle> moves;
  Boost* strongest = nullptr;
  Vec3 to = object()->position();
  for (Boost* n : boosts) {
    if (!n) continue;
    // The cell is emptied only if it still holds this boost. The neighbour keeps its row and col,
    // which MakeBoost needs to put it back for the gravity step.
    if (grid.Get(n->row, n->col) == n) grid.Set(n->row, n->col, nullptr);
    near.emplace_back(n);
    moves.push_back(eng::DoMove(n->object(), to, 0.5f).SetEase(eng::Ease::InBack));
    // Only the strongest neighbour counts, and a tie keeps the first. A boost of value 2 between
    // neighbours of 1 and 3 gets 2 + 3 = 5 before the cap, not 6.
    if (!strongest || CompareBoostType(n->type, strongest->type) > 0) strongest = n;
  }
  // Read before the first wait, because `strongest` is a bare pointer and its boost may be gone
  // afterwards.
  BoostType add = strongest ? strongest->type : BoostType::None;
  co_await eng::WaitTweens(std::move(moves));
  if (!self) co_return;
  std::vector<eng::Seq<>> going;
  for (auto& n : near)
    if (n) going.push_back(n->DestroyIt());
  co_await eng::WhenAll(std::move(going));
  if (!self) co_return;
  // The new type shows only once the neighbours have finished shrinking.
  SetBoostType(AddBoostType(type, add));
}

// ---------------------------------------------------------------- area and effects

eng::Seq<std::vector<eng::Handle<Mahjong>>> Boost::GetBoostItems(PieceGrid<Mahjong>& grid) {
  eng::Handle<Boost> self(this);
  std::vector<eng::Handle<Mahjong>> found;
  std::vector<Mahjong*> seen;
  // BoostArea decides the order of the cells, and `found` keeps it.
  for (rules::CellPos p : rules::BoostArea(type, {row, col}, grid.rows(), grid.cols())) {
    Mahjong* m = grid.Get(p.row, p.col);
    // Empty cells are skipped, and a piece met in a second cell is listed once.
    if (!m || std::find(seen.begin(), seen.end(), m) != seen.end()) continue;
    if (m != this && IsGoing(m)) continue;  // an earlier firing of the chain has it already
    seen.push_back(m);
    found.emplace_back(m);
  }
  // Clearing nothing but itself, a boost without an area still counts itself.
  if (std::find(seen.begin(), seen.end(), static_cast<Mahjong*>(this)) == seen.end()) found.emplace_back(this);
  const LevelFeedback& feedback = ActiveLevelContext().feedback;
  if (feedback.boosterEffect) feedback.boosterEffect(type);
  LevelFeedback::Play(feedback.mediumVibrate);
  // Must be set before PlayEffects, which draws its lightning from this list.
  destroyMahjongs = found;
  // The caller gets the list only after the blast's wait, so it holds handles: pieces may go
  // meanwhile.
  co_await PlayEffects();
  if (!self) co_return std::vector<eng::Handle<Mahjong>>{};
  co_return found;
}

eng::Seq<> Boost::PlayEffects() {
  eng::Handle<Boost> self(this);
  // Blasts hang under the boost's parent, so they neither shrink nor vanish with the boost when
  // DestroyIt runs.
  Object* parent = object()->parent();
  Vec3 at = object()->localPosition;
  switch (type) {
    case BoostType::Bomb:
      MakeEffect(bombEffect, parent, at);
      // The wait is shorter than the blast's 1.4 s life, so the pieces start to go while it is
      // still showing.
      co_await eng::WaitMs(500);
      break;
    case BoostType::MagicBall:
      MakeEffect(magicBallEffect, parent, at);
      co_await eng::WaitMs(1000);
      break;
    case BoostType::BigBomb:
      MakeEffect(bigBombEffect, parent, at);
      co_await eng::WaitMs(500);
      break;
    case BoostType::BombMissileH:
    case BoostType::BombMissileV:
      MakeEffect(bombMissileEffect, parent, at);
      co_await eng::WaitMs(500);
      break;
    // Other types have no blast here and go straight on to the lightning.
    default: break;
  }
  if (!self) co_return;
  Vec3 from = object()->position();
  for (auto& m : destroyMahjongs) {
    // Tests each handle again, since pieces can disappear during the wait above.
    if (!m || m.get() == this) continue;
    // Lightning hangs under the boost itself, so it is removed with it at the latest.
    Object* fx = MakeEffect(lightingEffect, object(), {0, 0, 0});
    if (!fx) continue;
    if (auto* l = fx->GetComponent<LightingEffect>()) l->SetLight(from, m->object()->position());
  }
}

bool Boost::IsGoing(const Mahjong* m) {
  // Null counts as going, so one test covers missing and taken pieces alike.
  if (!m || m->IsDestroying() || !m->object()->activeInHierarchy()) return true;  // pooled tiles are inactive
  if (auto* b = dynamic_cast<const Boost*>(m)) return b->going_;
  // TouchNearItems sets `collected` before the balloon's destruction starts, so the flag already
  // tells here.
  if (auto* l = dynamic_cast<const Balloon*>(m)) return l->collected;
  return false;
}

// ---------------------------------------------------------------- destruction

eng::Seq<> Boost::DestroyIt() {
  eng::Handle<Boost> self(this);
  // Set before any wait, so GetNearBoost and other firings see it at once.
  going_ = true;
  Object* o = object();
  // Without its collider the shrinking boost can no longer be found by a press.
  if (auto* c = o->GetComponent<eng::Collider2D>()) c->SetEnabled(false);
  // Stops a running squash or merge move that would work against the scaling. It has to come
  // before the new sequence, which has the same target.
  eng::KillTarget(o);
  auto s = eng::NewTweenSequence(o);
  // Grows for 0.2 s and shrinks for 0.1 s, so a caller that awaits this waits about 0.3 s.
  s.Append(eng::DoScale(o, Vec3{1.2f, 1.2f, 1}, 0.2f));
  s.Append(eng::DoScale(o, Vec3{0.01f, 0.01f, 0.01f}, 0.1f));
  co_await s;
  if (!self) co_return;
  // Boosts are not pooled; the firing that removed it still reads it until its gravity step.
  RemoveWhenBoardSettles(this, 0.f);
}

namespace {
// Frees its object once the wait is over and the board runs no sequence. A component rather
// than a sequence: it holds a board handle, and nothing of it runs after its object is gone.
class SettleRemover : public eng::Component {
 public:
  // Empty if the piece was under no board; then only the wait counts.
  eng::Handle<Board> board;
  float wait = 0;

 protected:
  void Update() override {
    wait -= eng::GameTime().deltaTime;
    // The time has to be up first; after that the board is asked again on each update until it is
    // idle.
    if (wait > 0 || object()->IsDestroying()) return;
    if (!board || !board->SequenceRunning()) Object::Destroy(object());
  }
};
}  // namespace

void RemoveWhenBoardSettles(Mahjong* piece, float minSeconds) {
  // A second call for the same piece is ignored, so the first call's `minSeconds` holds.
  if (!piece || piece->object()->GetComponent<SettleRemover>()) return;
  auto* r = piece->object()->AddComponent<SettleRemover>();
  r->board = eng::Handle<Board>(BoardOf(piece));
  r->wait = minSeconds;
}

// ---------------------------------------------------------------- templates

void RegisterBoostTemplates() {
  eng::Resources* r = Res();
  if (!r) return;
  r->RegisterTemplate(Boost::kTemplatePath, [](Object* parent) {
    // The starting picture shows until SetBoostType loads the one for the type.
    PieceLook look;
    look.picture = "Boost/3";
    look.withLocks = false;
    look.withTrail = false;
    look.withNumber = false;
    return BuildPiece<Boost>(parent, "Boost", look)->object();
  });
  // These paths must match the effect fields of Boost, which look the templates up by string.
  r->RegisterTemplate("Effects/BombBlast", [](Object* p) { return BombBlast(p, 1.f); });
  // Scale 1.6 lies above the 1.2 limit, so this one is named BigBombBlast.
  r->RegisterTemplate("Effects/BigBombBlast", [](Object* p) { return BombBlast(p, 1.6f); });
  r->RegisterTemplate("Effects/BombMissileBlast", [](Object* p) { return BombMissileBlast(p); });
  r->RegisterTemplate("Effects/MagicBallBlast", [](Object* p) { return MagicBallBlast(p); });
  r->RegisterTemplate("Effects/BoostCreate", [](Object* p) { return CreateEffect(p, false); });
  r->RegisterTemplate("Effects/BoostCreateStrong", [](Object* p) { return CreateEffect(p, true); });
  r->RegisterTemplate("Effects/Lighting", [](Object* p) { return MakeLightingObject(p); });
}

}  // namespace tf
