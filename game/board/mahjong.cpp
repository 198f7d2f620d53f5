/*
 * Builds, draws, moves and recycles the tiles of the board. RegisterBoardTemplates ties resource
 * paths to the builders; MahjongPool::GetMahjong then hands out a recycled tile or makes one, and
 * SetMahjong gives it a kind and picks its pictures by theme. FallToRow and the physics body of
 * SetActiveMahjong are two separate ways to let a tile drop. DestroyIt plays the end of a tile and
 * puts it back into the pool, so a tile object lives through many uses and its state has to be set
 * anew for the next one. CompareUtil collects groups of equal neighbours from a grid.
 */
#include "game/board/mahjong.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"
#include "game/board/items/items.h"
#include "game/persistence/game_data_manager.h"
#include "game/board/level_context.h"

namespace tf {

using eng::Object;
using eng::SpriteRenderer;
using eng::Vec3;

namespace {

eng::Resources* Res() { return eng::TryRes(); }

// A missing picture is skipped without a word, so look before loading (the answer is kept).
eng::SpritePtr LoadCentred(const std::string& path) {
  eng::Resources* r = Res();
  if (!r) return nullptr;
  static const eng::Resources* seenBy = nullptr;
  static std::unordered_map<std::string, bool> present;
  // The kept answers belong to one Resources object. When another one is in use they are dropped,
  // since its files may differ. A "no" is kept too, so a picture added later is not noticed.
  if (seenBy != r) {
    present.clear();
    seenBy = r;
  }
  auto it = present.find(path);
  if (it == present.end()) it = present.emplace(path, !r->FindFile(path, {".png"}).empty()).first;
  return it->second ? r->LoadSprite(path, 0.5f, 0.5f) : nullptr;
}

// Null without an engine or a data manager; the theme getters then fall back to their defaults.
GameData* PlayerData() {
  if (!eng::Engine::TryGet()) return nullptr;
  GameDataManager* g = GameDataManager::Instance();
  return g ? &g->gameData : nullptr;
}

// Pieces of an ice or chest break: they spring apart, wait, fade out, and the effect goes.
class PiecesFadeEffect : public eng::Component {
 public:
  // Not owned: the renderers sit on child objects of the effect and go with it.
  std::vector<SpriteRenderer*> pieces;
  float delay = 1.f, fade = 3.f;

 protected:
  void Start() override { eng::StartSeq(this, Run()); }

 private:
  eng::Seq<> Run() {
    for (auto* p : pieces) {
      Object* o = p->object();
      // Pushes a piece outward from the centre and slightly down: {-0.32, 0.4} goes to {-0.512,
      // 0.49}. Pieces on the right turn by -25 degrees, the others by +25.
      eng::Vec3 out = o->localPosition * 1.6f;
      out.y -= 0.15f;
      eng::DoLocalMove(o, out, 0.35f).SetEase(eng::Ease::OutCirc);
      eng::DoLocalRotate(o, o->localRotation + (out.x > 0 ? -25.f : 25.f), 0.35f);
    }
    // The move is not awaited, so the delay runs alongside it. With the defaults the effect lasts
    // 1 + 3 = 4 seconds.
    co_await eng::WaitSeconds(delay);
    for (auto* p : pieces) eng::DoFade(p, 0.f, fade);
    co_await eng::WaitSeconds(fade);
    Object::Destroy(object());
  }
};

// Makes four pieces and cycles through the pictures, so three pictures give 1, 2, 3, 1. The list
// must not be empty, because its size is the divisor of the modulo.
Object* MakeBreakEffect(Object* parent, const std::string& name, const std::vector<std::string>& pictures,
                        eng::Vec2 size) {
  Object* o = Object::Create(name, parent);
  auto* fx = o->AddComponent<PiecesFadeEffect>();
  const eng::Vec2 spots[] = {{-0.32f, 0.4f}, {0.3f, 0.3f}, {-0.22f, -0.35f}, {0.34f, -0.3f}};
  for (size_t i = 0; i < 4; ++i) {
    Object* p = Object::Create("Piece" + std::to_string(i), o);
    p->localPosition = spots[i];
    // Gives fixed, uneven starting angles: -45, 2, -41 and 6 degrees for the four pieces.
    p->localRotation = (float)(i * 47 % 90) - 45.f;
    auto* sr = p->AddComponent<SpriteRenderer>(LoadCentred("Textures/" + pictures[i % pictures.size()]));
    sr->size = size;
    sr->sortingOrder = 40;
    fx->pieces.push_back(sr);
  }
  return o;
}

// Two bursts at time 0: 14 sparks on the root and 5 stars on a child. Orders 40 and 41 put them
// above the parts of a tile, which end at 14.
Object* MakeDestroyEffect(Object* parent) {
  Object* o = Object::Create("MahjongDestroy", parent);
  auto* sparks = o->AddComponent<eng::ParticleSystem>();
  sparks->sprite = LoadCentred("Textures/Effects/spark");
  sparks->duration = 0.6f;
  sparks->bursts = {{0.f, 14}};
  sparks->startLifetimeMin = 0.3f;
  sparks->startLifetimeMax = 0.55f;
  sparks->startSpeedMin = 2.f;
  sparks->startSpeedMax = 5.f;
  sparks->startSizeMin = 0.2f;
  sparks->startSizeMax = 0.45f;
  sparks->drag = 2.f;
  sparks->sizeOverLifeEnd = 0.f;
  sparks->startColor = eng::Color::FromRGBA8(255, 244, 200);
  sparks->startColorAlt = eng::Color::FromRGBA8(255, 213, 79);
  sparks->colorOverLifeEnd = {1, 1, 1, 0};
  sparks->stopAction = eng::ParticleStopAction::Destroy;
  sparks->sortingOrder = 40;
  Object* s = Object::Create("Stars", o);
  auto* stars = s->AddComponent<eng::ParticleSystem>();
  stars->sprite = LoadCentred("Textures/Effects/star");
  stars->duration = 0.7f;
  stars->bursts = {{0.f, 5}};
  stars->startLifetimeMin = 0.45f;
  stars->startLifetimeMax = 0.7f;
  stars->startSpeedMin = 1.5f;
  stars->startSpeedMax = 3.f;
  stars->startSizeMin = 0.3f;
  stars->startSizeMax = 0.5f;
  stars->angularVelocityMin = -360;
  stars->angularVelocityMax = 360;
  stars->gravity = {0, -6};
  stars->colorOverLifeEnd = {1, 1, 1, 0};
  stars->stopAction = eng::ParticleStopAction::Destroy;
  stars->sortingOrder = 41;
  return o;
}

}  // namespace

// ---------------------------------------------------------------------------- theme

int TileTheme::Current() {
  // A pinned theme wins, then the player's theme; a missing or non-positive index gives theme 1.
  if (override_ > 0) return override_;
  GameData* d = PlayerData();
  return d && d->themeIndex > 0 ? d->themeIndex : 1;
}

bool TileTheme::NumberHintsShown() {
  // Here 0 is a real answer (hints off), so the value for "not pinned" is -1. Without player data
  // the hints are shown.
  if (hintsOverride_ >= 0) return hintsOverride_ != 0;
  GameData* d = PlayerData();
  return !d || !d->disableShowNumberHit;
}

// ---------------------------------------------------------------------------- pictures

std::string Mahjong::FacePath(MahjongTypes type, int num, int t) {
  return "Textures/Mahjong/theme_" + std::to_string(t) + "/" + KindName(type) + "_" + std::to_string(num);
}

std::string Mahjong::BackPath(MahjongTypes type, int t) {
  std::string dir = "Textures/Mahjong/theme_" + std::to_string(t) + "/";
  // Theme 4 gives ".../theme_4/bg" for every kind, while theme 2 gives ".../theme_2/bg_" followed
  // by the name of the kind.
  return TileTheme::IsClassic(t) ? dir + "bg" : dir + "bg_" + KindName(type);
}

std::string Mahjong::GoldPath(int t) {
  return TileTheme::IsClassic(t) ? "Textures/Mahjong/golden_bg" : "Textures/Mahjong/golden_bg_1";
}

eng::SpritePtr Mahjong::GetSpriteOfMahjong(MahjongTypes type, int num, int t) {
  if (t <= 0) t = TileTheme::Current();
  // Under a classic theme a kind that is not a suit gets null without a file lookup, and
  // UpdateImage then leaves the tile's pictures alone.
  if (TileTheme::IsClassic(t) && !IsSuit(type)) return nullptr;
  return LoadCentred(FacePath(type, num, t));
}

eng::SpritePtr Mahjong::GetSpriteOfBackground(MahjongTypes type, int t) {
  if (t <= 0) t = TileTheme::Current();
  return LoadCentred(BackPath(type, t));
}

eng::SpritePtr Mahjong::GetGoldSprite(int t) {
  if (t <= 0) t = TileTheme::Current();
  return LoadCentred(GoldPath(t));
}

eng::SpritePtr Mahjong::GetNumberSprite(int num) { return LoadCentred("Textures/Mahjong/Number/" + std::to_string(num)); }

// ---------------------------------------------------------------------------- drawing

void Mahjong::SetMahjong(const MahjongContent& c) {
  // The fields are stored before drawing because UpdateImage and its helpers read them, not the
  // content passed in.
  mahjongTypes = c.type;
  number = c.number;
  isTarget = c.isTarget;
  isCollect = c.isCollect;
  isSpecial = c.isSpecial;
  lockedLevel = c.lockedLevel;
  UpdateImage();
}

void Mahjong::UpdateImage() {
  int t = theme();
  eng::SpritePtr f = GetSpriteOfMahjong(mahjongTypes, number, t);
  if (!f) return;  // a missing picture leaves the tile as it was
  bool classic = TileTheme::IsClassic(t);
  if (face) {
    face->sprite = f;
    // Classic faces are stretched to the tile size; for other themes the fixed size is cleared,
    // which also undoes one left by an earlier classic theme.
    if (classic) face->size = kFaceSize;
    else face->size.reset();
  }
  if (back) {
    back->sprite = GetSpriteOfBackground(mahjongTypes, t);
    back->size = kFaceSize;
  }
  // Must come after the back is set above, because under a classic theme gold replaces the back's
  // sprite. Other themes use a separate layer at order 11, between back (10) and face (12). The
  // last branch hides that layer on a recycled tile that was gold before.
  if (isSpecial) {
    eng::SpritePtr gold = GetGoldSprite(t);
    if (classic) {
      if (back) back->sprite = gold;
      if (goldCover) goldCover->object()->SetActive(false);
    } else if (goldCover) {
      goldCover->sprite = gold;
      goldCover->size = kFaceSize;
      goldCover->object()->SetActive(true);
    }
  } else if (goldCover) {
    goldCover->object()->SetActive(false);
  }
  SetNumberLabel();
  UpdateLocks();
}

void Mahjong::SetNumberLabel() {
  if (!numberLabel) return;
  // Uses theme(), so a tile's own themeOverride counts here. Theme 4 shows no hints although it is
  // classic too.
  bool show = theme() == 1 && TileTheme::NumberHintsShown() &&
              (mahjongTypes == MahjongTypes::wan || mahjongTypes == MahjongTypes::tong || mahjongTypes == MahjongTypes::tiao);
  if (show) {
    numberLabel->sprite = GetNumberSprite(number);
    // A number without a picture hides the label instead of leaving an empty one active.
    show = numberLabel->sprite != nullptr;
  }
  numberLabel->object()->SetActive(show);
}

void Mahjong::UpdateLocks() {
  // At most one overlay is active; a level other than 1 or 2 shows neither.
  if (lock1) lock1->SetActive(lockedLevel == 1);
  if (lock2) lock2->SetActive(lockedLevel == 2);
}

void Mahjong::Unlock() {
  if (lockedLevel <= 0) return;  // a free tile has nothing to break
  // Going from 2 to 1 swaps the overlay, going from 1 to 0 removes it. The break effect is made as
  // a child of the tile, so it follows the tile if that moves.
  --lockedLevel;
  UpdateLocks();
  if (eng::Resources* r = Res())
    if (Object* fx = r->Instantiate(iceBreakEffect, object())) {
      fx->localPosition = {0, 0, 0};
      fx->localScale = Vec3::One();
    }
}

// ---------------------------------------------------------------------------- motion

float Mahjong::FallDuration(float distance) { return std::clamp(std::fabs(distance) / Configs::FallSpeed, 0.1f, 0.3f); }

eng::Seq<> Mahjong::FallToRow(int targetRow, int boardRows) {
  // The tile can be destroyed while the sequence waits. The handle tells so after each wait,
  // before a member is touched again.
  eng::Handle<Mahjong> self(this);
  Object* o = object();
  SetTrailActive(true);
  // Only y is used, so column 0 of a one-column board will do. The local copy below keeps this
  // fall's target even if the field changes during a wait.
  destFallPosY = Configs::CellCenter(targetRow, 0, boardRows, 1).y;
  float dest = destFallPosY;
  float d = FallDuration(dest - o->localPosition.y);
  co_await eng::DoLocalMove(o, {o->localPosition.x, dest, o->localPosition.z}, d).SetEase(eng::Ease::InCirc);
  if (!self) co_return;
  LevelFeedback::Play(ActiveLevelContext().feedback.mahjongFall);
  // Four steps of 0.05 s, since the joined scale runs together with the hop: flatten, hop up while
  // stretching, drop back, return to normal size. With a fall of 0.1 to 0.3 s, the whole motion
  // takes about 0.3 to 0.5 s.
  auto squash = eng::NewTweenSequence(o);
  squash.Append(eng::DoScale(o, Vec3{1.1f, 0.9f, 1}, kSquashStep));
  squash.Append(eng::DoLocalMoveY(o, dest + 0.1f, kSquashStep));
  squash.Join(eng::DoScale(o, Vec3{0.9f, 1.1f, 1}, kSquashStep));
  squash.Append(eng::DoLocalMoveY(o, dest, kSquashStep));
  squash.Append(eng::DoScale(o, Vec3{1, 1, 1}, kSquashStep));
  co_await squash;
  if (!self) co_return;
  SetTrailActive(false);
}

eng::Seq<> Mahjong::DestroyIt() {
  eng::Handle<Mahjong> self(this);
  Object* o = object();
  if (eng::Resources* r = Res())
    if (Object* fx = r->Instantiate(destroyEffect, o->parent())) {
      fx->localPosition = o->localPosition;
      fx->localScale = Vec3::One();
    }
  auto s = eng::NewTweenSequence(o);
  s.Append(eng::DoScale(o, Vec3{1.2f, 1.2f, 1}, 0.2f));
  s.Append(eng::DoScale(o, Vec3{0.01f, 0.01f, 0.01f}, 0.1f));
  co_await s;
  if (!self) co_return;
  // The tile goes back at a scale of 0.01; GetMahjong restores the full size.
  MahjongPool::ReturnMahjong(this);
}

void Mahjong::SetActiveMahjong(bool actived, std::function<void()> finishedCallback) {
  if (actived) {
    // A tile that already has a body keeps it, and just the flag and the callback are renewed.
    // This way the contact listener is added once per body.
    if (!body_) {
      body_ = object()->AddComponent<eng::Rigidbody2D>();
      body_->bodyType = eng::Rigidbody2D::BodyType::Dynamic;
      body_->gravityScale = 0.02f;
      body_->freezeRotation = true;
      contactListener_ = body_->collisionEnter.Add(this, [this](eng::Collider2D* other) { OnContact(other); });
    }
    isActived = true;
    fallFinishCallback = std::move(finishedCallback);
  } else {
    if (body_) {
      Object::Destroy(body_);
      body_ = nullptr;
    }
    isActived = false;
    // Switching off drops the callback without calling it; OnContact is what runs it.
    fallFinishCallback = nullptr;
  }
}

void Mahjong::OnContact(eng::Collider2D* other) {
  eng::Log::Info("Collision");
  if (!isActived || !other) return;
  // Compares x alone: a piece in another column does not stop the fall, while "BottomCollider"
  // does so at any x.
  bool below = std::fabs(other->object()->position().x - object()->position().x) <= 0.01f;
  if (!below && other->object()->name() != "BottomCollider") return;
  if (body_) {
    Object::Destroy(body_);
    body_ = nullptr;
  }
  // Body and flag are cleared before the callback, so that it can start a new fall with
  // SetActiveMahjong, and further contacts of the old body are ignored.
  isActived = false;
  // Runs a copy, because the callback may replace or clear the member while it is executing.
  if (auto cb = fallFinishCallback) cb();
}

void Mahjong::SetTrailActive(bool actived) {
  // The trail sits on the back's object, so pieces built from a single picture, which have no
  // back, have none to switch.
  if (!back) return;
  if (auto* trail = back->object()->GetComponent<eng::TrailRenderer>()) trail->SetEnabled(actived);
}

void Mahjong::SetHide(bool hided) {
  // Only a change moves the orders, so hiding twice cannot sink the tile further.
  if (hided == hidden_) return;
  hidden_ = hided;
  // A hidden face moves from 12 to 9, which is under the back of a visible tile at 10.
  int delta = hided ? -tile_order::kHideShift : tile_order::kHideShift;
  if (face) face->sortingOrder += delta;
  if (back) back->sortingOrder += delta;
}

void Mahjong::OnDestroy() { body_ = nullptr; }

// ---------------------------------------------------------------------------- same-tile groups

bool CompareUtil::Equal(const Mahjong* a, const Mahjong* b) {
  if (!a || !b) return false;
  // Kinds outside compareTypes match nothing, not even themselves, so a search started on one
  // returns just that piece.
  if (std::find(std::begin(compareTypes), std::end(compareTypes), a->mahjongTypes) == std::end(compareTypes)) return false;
  return a->mahjongTypes == b->mahjongTypes && a->number == b->number;
}

// Depth-first search in which results also serves as the visited list. It relies on row and col of
// the tiles matching their grid cells, and on rows of equal length. With equal tiles at (0,0),
// (0,1) and (1,1), a start at (0,0) collects them in that order. A second call adds to the same
// results, so use a new object for a new group.
void CompareUtil::FindSame(Mahjong* m) {
  if (!m) return;
  results.push_back(m);
  int rows = (int)mahjongs.size(), cols = rows ? (int)mahjongs[0].size() : 0;
  const int dr[] = {1, -1, 0, 0}, dc[] = {0, 0, 1, -1};
  for (int i = 0; i < 4; ++i) {
    int r = m->row + dr[i], c = m->col + dc[i];
    if (r < 0 || r >= rows || c < 0 || c >= cols) continue;
    Mahjong* n = mahjongs[r][c];
    if (Equal(m, n) && std::find(results.begin(), results.end(), n) == results.end()) FindSame(n);
  }
}

// ---------------------------------------------------------------------------- pool

MahjongPool* MahjongPool::Find() {
  if (!eng::Engine::TryGet()) return nullptr;
  // A clear returns a whole board of tiles at once: look through the scene only once.
  static eng::Handle<MahjongPool> found;
  // The handle may outlive its pool, for instance after a scene change, so a pool that is gone or
  // on its way out is looked up again.
  if (MahjongPool* p = found.get(); p && !p->IsDestroying()) return p;
  MahjongPool* p = Object::FindObjectOfType<MahjongPool>(true);
  if (!p) p = Object::Create("MahjongPool")->AddComponent<MahjongPool>();
  found = p;
  return p;
}

Mahjong* MahjongPool::GetMahjong() {
  MahjongPool* p = Find();
  if (!p) return nullptr;
  // Handles of destroyed tiles are removed first, so the front entry taken below is a live tile.
  std::erase_if(p->pool, [](const eng::Handle<Mahjong>& h) { return !h; });
  Mahjong* m = nullptr;
  if (!p->pool.empty()) {
    m = p->pool.front().get();
    p->pool.erase(p->pool.begin());
    m->object()->SetActive(true);
  } else {
    eng::Resources* r = Res();
    if (Object* o = r ? r->Instantiate(kTemplatePath, nullptr) : nullptr) m = o->GetComponent<Mahjong>();
    // Without resources or a usable template the tile is built directly, so a caller gets null
    // just when there is no engine.
    if (!m) m = BuildPiece<Mahjong>(nullptr, "Mahjong");
  }
  // Undoes what the last use left behind. Kind, number, pictures and the target, collect and
  // special flags stay as they were until SetMahjong, and the caller must also set parent and
  // position.
  m->object()->localScale = Vec3::One();
  m->fallFinishCallback = nullptr;
  m->disableDestroy = false;
  m->isActived = false;
  m->lockedLevel = 0;
  m->row = m->col = -1;
  m->SetTrailActive(false);
  m->UpdateLocks();
  return m;
}

void MahjongPool::ReturnMahjong(Mahjong* tile) {
  if (!tile) return;
  MahjongPool* p = Find();
  if (!p) return;
  // A tile returned twice must be stored once, or two later calls of GetMahjong would hand out the
  // same object.
  for (auto& h : p->pool)
    if (h.get() == tile) return;
  // A recycled tile must not keep moving under tweens of its last life.
  eng::KillTarget(tile->object());
  tile->object()->SetParent(p->object(), false);
  tile->object()->SetActive(false);
  p->pool.emplace_back(tile);
}

// ---------------------------------------------------------------------------- templates

Object* BuildPieceObject(Object* parent, const std::string& name, const PieceLook& look,
                         const std::function<Mahjong*(Object*)>& addComponent) {
  using namespace tile_order;
  Object* o = Object::Create(name, parent);
  auto* col = o->AddComponent<eng::Collider2D>();
  // Being 0.04 smaller than MahjongRect leaves a gap between pieces whose centres are one
  // MahjongRect apart, so side-by-side neighbours do not touch.
  col->size = {Configs::MahjongRect.x - 0.04f, Configs::MahjongRect.y - 0.04f};

  SpriteRenderer* back = nullptr;
  // An empty picture means a suit tile. An item gets neither back, trail nor number, whatever the
  // flags say.
  if (look.picture.empty()) {
    Object* b = Object::Create("Back", o);
    back = b->AddComponent<SpriteRenderer>();
    back->sortingOrder = kBack;
    back->size = Mahjong::kFaceSize;
    if (look.withTrail) {
      auto* trail = b->AddComponent<eng::TrailRenderer>();
      trail->time = 0.15f;
      trail->startWidth = 0.9f;
      trail->endWidth = 0.1f;
      trail->startColor = {1, 0.97f, 0.85f, 0.55f};
      trail->endColor = {1, 0.97f, 0.85f, 0};
      trail->sortingOrder = kBack - 1;
      // Off until FallToRow switches it on for the length of a fall.
      trail->SetEnabled(false);
    }
  }
  Object* g = Object::Create("GoldCover", o);
  auto* gold = g->AddComponent<SpriteRenderer>();
  gold->sortingOrder = kGold;
  gold->size = Mahjong::kFaceSize;
  g->SetActive(false);

  // Items keep their picture on a child named "Image", which their own animations move.
  Object* f = Object::Create(look.picture.empty() ? "Face" : "Image", o);
  auto* face = f->AddComponent<SpriteRenderer>();
  face->sortingOrder = kFace;
  if (!look.picture.empty()) {
    face->sprite = LoadCentred("Textures/" + look.picture);
    face->size = Mahjong::kFaceSize;
  }

  SpriteRenderer* num = nullptr;
  if (look.withNumber && look.picture.empty()) {
    Object* n = Object::Create("Number", o);
    n->localPosition = {-0.4f, 0.56f, 0};
    num = n->AddComponent<SpriteRenderer>();
    num->sortingOrder = kNumber;
    num->size = eng::Vec2{0.36f, 0.36f};
    n->SetActive(false);
  }
  Object* l1 = nullptr;
  Object* l2 = nullptr;
  // Both overlays start inactive; UpdateLocks picks one by lockedLevel. Without locks the pointers
  // stay null, which UpdateLocks accepts.
  if (look.withLocks) {
    l1 = Object::Create("Lock1", o);
    auto* s1 = l1->AddComponent<SpriteRenderer>(LoadCentred("Textures/Mahjong/lock_1"));
    s1->size = Mahjong::kFaceSize;
    s1->sortingOrder = kLock;
    l1->SetActive(false);
    l2 = Object::Create("Lock2", o);
    auto* s2 = l2->AddComponent<SpriteRenderer>(LoadCentred("Textures/Mahjong/lock_2"));
    s2->size = Mahjong::kFaceSize;
    s2->sortingOrder = kLock;
    l2->SetActive(false);
  }
  // The part pointers are filled after addComponent returns, so code that runs while the component
  // is being added cannot use them yet.
  Mahjong* m = addComponent(o);
  if (m) {
    m->back = back;
    m->goldCover = gold;
    m->face = face;
    m->numberLabel = num;
    m->lock1 = l1;
    m->lock2 = l2;
  }
  return o;
}

void RegisterBoardTemplates() {
  eng::Resources* r = Res();
  if (!r) return;
  // The paths registered here must match the ones used to instantiate: kTemplatePath in
  // GetMahjong, and the defaults of destroyEffect and iceBreakEffect in Mahjong.
  r->RegisterTemplate(MahjongPool::kTemplatePath, [](Object* parent) {
    return BuildPiece<Mahjong>(parent, "Mahjong")->object();
  });
  RegisterItemTemplates();
  r->RegisterTemplate("Effects/MahjongDestroy", [](Object* parent) { return MakeDestroyEffect(parent); });
  r->RegisterTemplate("Effects/IceBreak", [](Object* parent) {
    return MakeBreakEffect(parent, "IceBreak", {"Effects/ice_1", "Effects/ice_2", "Effects/ice_3"}, {0.42f, 0.42f});
  });
  r->RegisterTemplate("Effects/ChestBreak", [](Object* parent) {
    return MakeBreakEffect(parent, "ChestBreak", {"Effects/plank_1", "Effects/plank_2"}, {0.6f, 0.3f});
  });
}

}  // namespace tf
