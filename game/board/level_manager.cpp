/*
 * Turns the chosen level into the running board's state: it loads and checks the level file, works
 * out which tile kinds may drop, fits the camera and the surrounding objects to the board, and
 * hands out each new falling tile. Every load, whether a first start, a restart or a next level,
 * ends in ApplyLevel when it succeeds and in Unavailable when it fails. ApplyLevel refills the
 * drop lists, nextMahjong draws from them, and each clear event prunes the kinds that have gone.
 * The level events reach it only between OnEnable and OnDisable.
 */
#include "game/board/level_manager.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "game/board/background_theme.h"
#include "game/board/mahjong.h"
#include "game/board/prepare_board.h"

namespace tf {

using eng::Object;

namespace {

// Streams print six significant digits without trailing zeros, so 10.965893 logs as 10.9659.
std::string Num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Places a child of the level manager, or any object, at a point of the manager's local space.
void PlaceLocal(Object* manager, Object* o, eng::Vec3 local) {
  if (!o) return;
  if (o->parent() == manager) o->localPosition = local;
  else o->SetPosition(manager->TransformPoint(local));
}

}  // namespace

// Gives an empty string for an index below 1, with no engine or resource service running, or when
// no such file is found; callers read empty as "no such level".
std::string LevelManager::LevelFile(int index) {
  eng::Engine* e = eng::Engine::TryGet();
  eng::Resources* r = e ? e->Service<eng::Resources>() : nullptr;
  if (!r || index < 1) return {};
  return r->FindFile("Levels/" + std::to_string(index), {".json"});
}

bool LevelManager::HasLevel(int index) { return !LevelFile(index).empty(); }

// Parses the whole file, so it costs far more than HasLevel, but it also turns down a level that
// exists and fails its checks.
bool LevelManager::CanPlay(int index) {
  const std::string file = LevelFile(index);
  return !file.empty() && LoadLevelFile(file).ok();
}

// Counts up from 1 and stops at the first gap: with levels 1, 2 and 4 present the answer is 2.
int LevelManager::LastLevelNumber() {
  int n = 0;
  while (HasLevel(n + 1)) ++n;
  return n;
}

bool LevelManager::LoadLevel() {
  // Level data wins over a level file, and a file over the number. Data and files carry no number,
  // so a file that fails to load is reported as level 0.
  if (choice.levelData) {
    ApplyLevel(choice.levelData);
    return true;
  }
  if (!choice.levelFile.empty()) return LoadFile(choice.levelFile, 0);
  return LoadLevel(choice.level);
}

bool LevelManager::LoadLevel(int index) {
  // Never load what is not there: after the last level there is no file to try.
  std::string file = LevelFile(index);
  if (file.empty()) {
    eng::Log::Warning("Level " + std::to_string(index) + " has no asset");
    Unavailable(index);
    return false;
  }
  return LoadFile(file, index);
}

bool LevelManager::LoadFile(const std::string& file, int index) {
  LevelParseResult res = LoadLevelFile(file);
  // A refused level leaves currentLevel and the drop lists as they were, since ApplyLevel is not
  // reached.
  if (!res.ok()) {
    for (auto& e : res.errors) eng::Log::Error(e);
    Unavailable(index);
    return false;
  }
  ApplyLevel(std::make_shared<const Level>(std::move(*res.level)));
  return true;
}

// Rebuilds the lists from the unpruned level, so a restart brings back the kinds PruneKinds
// removed. UpdateRect reads the camera's size and must run after SetCamera. The loaded event goes
// out last, so its listeners find the lists and layout ready; the pointer they get is owned by
// currentLevel.
void LevelManager::ApplyLevel(std::shared_ptr<const Level> level) {
  currentLevel = std::move(level);
  const Level& L = *currentLevel;
  types.clear();
  allMahjongs.clear();
  preItems.clear();
  struct S { bool on; const std::vector<int>& range; MahjongTypes kind; };
  const S suits[] = {{L.feng, L.fengNumberRange, MahjongTypes::feng},
                     {L.tiao, L.tiaoNumberRange, MahjongTypes::tiao},
                     {L.tong, L.tongNumberRange, MahjongTypes::tong},
                     {L.wan, L.wanNumberRange, MahjongTypes::wan}};
  for (const S& s : suits) {
    if (!s.on || s.range.size() < 2) continue;
    types.push_back(s.kind);
    // Both ends of the range count: {1, 9} adds nine kinds, and all four suits with that range add
    // 36.
    for (int n = s.range[0]; n <= s.range[1]; ++n) allMahjongs.push_back({s.kind, n});
  }
  if (L.preItem) preItems = L.preItems;
  // A level that only has an opening sequence keeps falling those kinds after it ends.
  if (allMahjongs.empty())
    for (const auto& p : L.preItems) {
      // Copies only type and number. The other flags would make two entries of one kind compare
      // unequal and let duplicates in.
      MahjongContent k{p.type, p.number};
      if (IsSuit(k.type) && std::find(allMahjongs.begin(), allMahjongs.end(), k) == allMahjongs.end())
        allMahjongs.push_back(k);
    }
  SetCamera();
  UpdateRect();
  SetCoverRect();
  EventManager::Emit(events::kLevelLoaded, currentLevel.get());
}

// A levelUnavailable listener takes over completely; the home scene is loaded only when there is
// none and that scene is registered.
void LevelManager::Unavailable(int index) {
  if (!levelUnavailable.empty()) {
    levelUnavailable.Invoke(index);
    return;
  }
  auto& scenes = eng::Engine::Get().scenes();
  if (scenes.IsRegistered("HomeScene")) scenes.LoadScene("HomeScene");
}

Mahjong* LevelManager::nextMahjong() {
  Mahjong* m = MahjongPool::GetMahjong();
  if (!m) return nullptr;
  m->object()->SetParent(object(), false);
  MahjongContent c{MahjongTypes::wan, 1};
  // The opening sequence is used up strictly in order before any random draw. The pool was checked
  // earlier, so an empty pool does not cost the sequence an entry.
  if (!preItems.empty()) {
    c = preItems.front();
    preItems.erase(preItems.begin());
  } else if (!allMahjongs.empty()) {
    c = allMahjongs[eng::Rng().Range(0, (int)allMahjongs.size())];
  } else {
    eng::Log::Error("LevelManager: the level has no tile kinds to drop");
  }
  m->mahjongTypes = c.type;
  m->number = c.number;
  m->isSpecial = false;
  m->UpdateImage();
  return m;
}

// Drops the kinds that are neither on the board nor a goal to destroy. With wan 1, wan 2 and tong
// 3 in the list, wan 1 present and tong 3 a Destroy target, only wan 2 goes. Removed kinds stay
// out until the next ApplyLevel.
void LevelManager::PruneKinds(std::vector<MahjongContent>& all, const std::vector<KindKey>& present,
                              const std::vector<TargetContent>& targets) {
  std::set<KindKey> keep(present.begin(), present.end());
  for (const auto& t : targets)
    if (t.targetType != TargetType::Collect) keep.insert({t.type, t.number});
  std::vector<KindKey> gone;
  for (const auto& m : all) {
    KindKey k{m.type, m.number};
    if (!keep.count(k) && std::find(gone.begin(), gone.end(), k) == gone.end()) gone.push_back(k);
  }
  for (const KindKey& k : gone) {
    // The list must never become empty, or nextMahjong would have nothing to draw; if no kind is
    // kept, the last one in the list survives.
    if (all.size() <= 1) break;
    auto it = std::find_if(all.begin(), all.end(), [&](const MahjongContent& m) { return m.type == k.first && m.number == k.second; });
    if (it != all.end()) all.erase(it);
  }
}

// Tiles in the clear being reported may still hang in the object tree, so those in `leaving` or
// already destroying are skipped. The manager's other children are searched too, because
// nextMahjong parents new tiles there. Repeats in the output are harmless: PruneKinds puts them in
// a set.
void LevelManager::CollectDefaultPresent(std::vector<KindKey>& out, const std::vector<Mahjong*>& leaving) const {
  auto add = [&](Object* root) {
    if (!root) return;
    for (Mahjong* m : root->GetComponentsInChildren<Mahjong>())
      if (IsSuit(m->mahjongTypes) && !m->IsDestroying() &&
          std::find(leaving.begin(), leaving.end(), m) == leaving.end())
        out.push_back({m->mahjongTypes, m->number});
  };
  add(board);
  if (!board || !board->IsChildOf(object())) add(object());
  else
    for (auto& ch : object()->children())
      if (ch.get() != board) add(ch.get());
}

void LevelManager::OnNextLevel(EventParam) {
  if (!choice.shipped()) {
    // A level file has no next level: the player is where the level's number would lead.
    Unavailable(0);
    return;
  }
  // If 12 is the last level, 13 is tried and reported as unavailable, then the choice returns to
  // 12.
  int previous = choice.level;
  ++choice.level;
  if (!LoadLevel()) choice.level = previous;  // a restart replays the last real level
}

void LevelManager::OnRestartLevel(EventParam) { LoadLevel(); }

void LevelManager::OnDestroyMahjongs(EventParam p) {
  std::vector<KindKey> present;
  const MahjongsWrap* wrap = p.As<MahjongsWrap>();
  // The hook replaces the scan entirely and is not given the leaving tiles, so it has to leave
  // them out itself.
  if (collectPresentKinds) collectPresentKinds(present);
  else CollectDefaultPresent(present, wrap ? wrap->mahjongs : std::vector<Mahjong*>{});
  PruneKinds(allMahjongs, present, currentLevel ? currentLevel->targets : std::vector<TargetContent>{});
}

void LevelManager::OnEnable() {
  bus_.Subscribe(this, {
    {events::kNextLevel, &LevelManager::OnNextLevel},
    {events::kRestartLevel, &LevelManager::OnRestartLevel},
    {events::kDestroyMahjongs, &LevelManager::OnDestroyMahjongs}});
}

void LevelManager::OnDisable() { bus_.Unsubscribe(); }

// Trims and lowercases before comparing the prefix: " iPad13,4" matches, "iPhone" does not. The
// unsigned char casts matter because the cctype functions are undefined for negative values.
bool LevelManager::IsPadModel(const std::string& model) {
  std::string m = model;
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  m.erase(m.begin(), std::find_if(m.begin(), m.end(), notSpace));
  m.erase(std::find_if(m.rbegin(), m.rend(), notSpace).base(), m.end());
  if (m.size() < 3) return false;
  for (auto& c : m) c = (char)std::tolower((unsigned char)c);
  return m.rfind("ipa", 0) == 0;
}

bool LevelManager::IsPad() {
  eng::Engine* e = eng::Engine::TryGet();
  eng::Device* d = e ? e->Service<eng::Device>() : nullptr;
  return d && IsPadModel(d->model());
}

// An orthographic size is half the view's height. `a` fits the rows plus a margin, `b` the columns
// plus one tile of width, and the larger lets both fit. For 10 by 10 on a 1080 by 1920 phone, a is
// about 10.97 and b about 11.15, so the width decides.
float LevelManager::CameraSize(int rows, int cols, float screenW, float screenH, bool pad) {
  const float W = Configs::MahjongRect.x, H = Configs::MahjongRect.y;
  float k = pad ? 1.4604462f : 1.2885906f;
  float a = (1.5f * H + rows * H) * k * 0.5f;
  float b = screenW > 0 ? W * (cols + 1) * screenH / screenW * 0.5f : 0.f;
  eng::Log::Info("Size:" + Num(a));
  eng::Log::Info("sSize:" + Num(b));
  return std::max(a, b);
}

void LevelManager::SetCamera() {
  eng::Camera* cam = mainCamera ? mainCamera : eng::Camera::main();
  if (!cam) return;
  auto [rows, cols] = BoardSize();
  cam->orthographicSize = CameraSize(rows, cols,
                                     (float)eng::Camera::ScreenWidth(), (float)eng::Camera::ScreenHeight(), IsPad());
}

void LevelManager::UpdateRect() {
  const float W = Configs::MahjongRect.x, H = Configs::MahjongRect.y;
  auto [rows, cols] = BoardSize();
  const float R = (float)rows, C = (float)cols;
  float boardY = board ? board->localPosition.y : 0.f;
  // Half the board's height above its centre, plus a small gap: ten rows with the board at 0 give
  // 7.4 + 0.2 = 7.6.
  float topY = R * H * 0.5f + boardY + 0.2f;
  if (topCollider) PlaceLocal(object(), topCollider, {topCollider->localPosition.x, topY, topCollider->localPosition.z});
  if (bottomCollider)
    PlaceLocal(object(), bottomCollider, {bottomCollider->localPosition.x, boardY - R * H * 0.5f - 0.2f, bottomCollider->localPosition.z});
  if (!queuePane) return;
  float x = (C * W + W) * -0.5f - 1.f;
  // A wide board fills the view's width, and there the place beside its corner would cut the
  // queue at the screen's edge: it moves in just far enough to show whole (its mirror place on
  // the right, about the board's middle, then fits too).
  eng::Camera* cam = mainCamera ? mainCamera : eng::Camera::main();
  auto* queue = queuePane->GetComponent<PrepareBoard>();
  if (cam && queue && cam->aspect() > 0) {
    eng::Vec3 camPos = cam->object()->position();
    // The view's left edge, brought into the manager's local space so that it can be compared with
    // the queue's span.
    float viewLeft = object()->InverseTransformPoint({camPos.x - cam->orthographicSize * cam->aspect(), camPos.y, 0}).x;
    constexpr float kEdgeMargin = 0.15f;
    float lo = queue->SpanAt(x).first;
    if (lo < viewLeft + kEdgeMargin) x += viewLeft + kEdgeMargin - lo;
  }
  PlaceLocal(object(), queuePane, {x, topY + 1.f, queuePane->localPosition.z});
}

void LevelManager::SetCoverRect() {
  eng::Camera* cam = mainCamera ? mainCamera : eng::Camera::main();
  if (!cam) return;
  float x = 0, y = 0, w = (float)eng::Camera::ScreenWidth(), h = (float)eng::Camera::ScreenHeight();
  if (auto& safeArea = ActiveLevelContext().safeArea) safeArea(x, y, w, h);
  float ppu = cam->pixelsPerUnit();
  // Guards the divisions below. Pixels become world units through ppu, then local units through
  // the manager's scale: 1080 pixels at 100 per unit under a scale of 2 are 5.4 wide. A zero scale
  // counts as 1, and a mirrored one still gives positive sizes.
  if (ppu <= 0) return;
  eng::Vec3 s = object()->lossyScale();
  const float kx = s.x != 0 ? std::fabs(s.x) : 1.f, ky = s.y != 0 ? std::fabs(s.y) : 1.f;
  float ww = w / ppu / kx, hh = h / ppu / ky;
  // The background sees the whole screen, bars of the safe area included.
  if (background)
    if (auto* theme = background->GetComponent<BackGroundTheme>())
      theme->FitToView({eng::Camera::ScreenWidth() / ppu / kx, eng::Camera::ScreenHeight() / ppu / ky});
  if (cover)
    if (auto* sr = cover->GetComponent<eng::SpriteRenderer>()) sr->size = eng::Vec2{ww, hh};
  if (center) {
    // Stretches only the width; the drawn height is kept, and the object sits on the top edge of
    // the area.
    if (auto* sr = center->GetComponent<eng::SpriteRenderer>()) sr->size = eng::Vec2{ww, sr->drawnSize().y};
    center->localPosition = {0, hh / 2, center->localPosition.z};
  }
  if (leaf) {
    const std::pair<const char*, eng::Vec2> corners[] = {
        {"LeftTop", {-ww / 2, hh / 2}}, {"RightTop", {ww / 2, hh / 2}}, {"RightBottom", {ww / 2, -hh / 2}}, {"LeftBottom", {-ww / 2, -hh / 2}}};
    // Corners are looked up by name, and one that does not exist is skipped. Each keeps its own z.
    for (auto& [name, p] : corners)
      if (Object* c = leaf->Find(name)) c->localPosition = {p.x, p.y, c->localPosition.z};
  }
}

}  // namespace tf
