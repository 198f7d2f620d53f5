/*
 * Runs the play of a level: the hanging tile, the grid of pieces, and the way from a drop to
 * matches, falls and the next tile. Bus events load, start, pause, revive and end the level, while
 * Update turns pointer and keys into coroutines. A drop passes through EndAction, PutMahjong,
 * CheckAfterPut, DestoryMatched and FallAfterDestroy, which checks the moved pieces again, and
 * then AutoReleaseMahjong hangs the next tile. Landing rows, matches and gravity are worked out on
 * a Snapshot and then played on the real pieces. Pieces can vanish while a coroutine waits, so
 * handles are held across waits and tested afterwards.
 */
#include "game/board/board.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/keys.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "game/board/level_manager.h"
#include "game/board/mahjong.h"
#include "game/board/prepare_board.h"
#include "game/board/score_pool.h"
#include "game/persistence/game_data_manager.h"
#include "game/board/level_context.h"

namespace tf {

using eng::Object;
using eng::Seq;
using eng::Vec3;

namespace {

constexpr float W = Configs::MahjongRect.x;
constexpr float H = Configs::MahjongRect.y;

eng::Resources* Res() { return eng::TryRes(); }

// Wraps raw pointers before a wait; Alive turns them back afterwards and leaves out the pieces
// that are gone.
template <class T> std::vector<eng::Handle<T>> Handles(const std::vector<T*>& v) {
  std::vector<eng::Handle<T>> out;
  out.reserve(v.size());
  for (T* p : v) out.emplace_back(p);
  return out;
}

template <class T> std::vector<T*> Alive(const std::vector<eng::Handle<T>>& v) {
  std::vector<T*> out;
  for (auto& h : v)
    if (h) out.push_back(h.get());
  return out;
}

// Skips null and keeps the order of first appearance, so a piece found twice is scored and
// destroyed once.
template <class T> void AddUnique(std::vector<T*>& v, T* p) {
  if (p && std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void Board::Awake() {
  // A size to start with, so the grids can be read before a level is built; ResetGame sets the
  // level's own.
  mahjongs.Reset(Configs::kDefaultRows, Configs::kDefaultCols);
  fixItems.Reset(Configs::kDefaultRows, Configs::kDefaultCols);
}

void Board::OnEnable() {
  bus_.Subscribe(this, {
    {events::kLevelLoaded, &Board::OnLevelLoaded},
    {events::kStartGame, &Board::OnStartGame},
    {events::kLevelClear, &Board::OnLevelClear},
    {events::kLevelFailed, &Board::OnLevelFailed},
    {events::kReviveGame, &Board::OnReviveGame},
    {events::kPauseGame, &Board::OnPauseGame},
    {events::kResumeGame, &Board::OnResumeGame},
    {events::kHintShowChange, &Board::OnHintShowChange},
    {events::kThemeChanged, &Board::OnThemeChanged}});
}

void Board::OnDisable() { bus_.Unsubscribe(); }

void Board::Start() {
  if (Object* p = object()->parent()) levelManager = p->GetComponent<LevelManager>();
  if (!levelManager) levelManager = GetComponentInParent<LevelManager>();
  if (!prepareBoard) prepareBoard = Object::FindObjectOfType<PrepareBoard>();
  if (!scorePool) scorePool = ScorePool::Find();
  if (!MainCamera) MainCamera = eng::Camera::main();
  gameMode = ReadGameMode();
  if (!levelManager) {
    eng::Log::Error("Board: no LevelManager on the board's parent; nothing to play");
    return;
  }
  // The kind pool keeps what is still on the board, in hand or queued.
  eng::Handle<Board> self(this);
  // Set before LoadLevel, so it is in place if loading asks for it. The manager keeps the
  // callback, hence the handle: once the board is gone it adds nothing. Grid pieces are filtered
  // to suits, the hanging and queued tiles are added as they are, and a kind can be listed more
  // than once.
  levelManager->collectPresentKinds = [self](std::vector<KindKey>& out) {
    if (!self) return;
    for (Mahjong* m : self->Pieces())
      if (IsSuit(m->mahjongTypes)) out.push_back({m->mahjongTypes, m->number});
    if (Mahjong* a = self->activeMahjong.get()) out.push_back({a->mahjongTypes, a->number});
    if (self->prepareBoard)
      for (Mahjong* q : self->prepareBoard->tiles()) out.push_back({q->mahjongTypes, q->number});
  };
  levelManager->LoadLevel();
}

// Looks for a manager before asking for the instance. With no manager, or a stored mode other than
// Mahjong, the answer is Ravelle.
GameMode Board::ReadGameMode() {
  if (!GameDataManager::IsInited() && !Object::FindObjectOfType<GameDataManager>()) return GameMode::Ravelle;
  GameDataManager* g = GameDataManager::Instance();
  if (!g) return GameMode::Ravelle;
  return g->gameData.gameMode == (int)GameMode::Mahjong ? GameMode::Mahjong : GameMode::Ravelle;
}

void Board::Run(Seq<> s) { eng::StartSeq(this, Held(std::move(s))); }

// The guard is a local of this coroutine, so it is released when `s` ends, when it throws, or when
// the frame is destroyed halfway.
Seq<> Board::Held(Seq<> s) {
  Busy hold(busy_);
  co_await std::move(s);
}

// ---------------------------------------------------------------- geometry and queries

eng::Vec3 Board::GetLocalPosition(int row, int col) const {
  eng::Vec2 c = Configs::CellCenter(row, col, rows(), cols());
  return {c.x, c.y, 0};
}

eng::Vec3 Board::GetPositionOfBoard(int row, int col) const { return object()->TransformPoint(GetLocalPosition(row, col)); }

float Board::ColumnX(int col) const { return GetLocalPosition(0, col).x; }

// Goes row by row from row 0. The hanging tile is missing until PutMahjong sets it in the grid;
// from then until its matches have settled it is both here and in activeMahjong.
std::vector<Mahjong*> Board::Pieces() const {
  std::vector<Mahjong*> out;
  for (int r = 0; r < rows(); ++r)
    for (int c = 0; c < cols(); ++c)
      if (Mahjong* m = mahjongs.Get(r, c)) out.push_back(m);
  return out;
}

bool Board::FindMahjongInBoard(const MahjongContent& content) const {
  auto same = [&](const Mahjong* m) { return m && m->mahjongTypes == content.type && m->number == content.number; };
  if (same(activeMahjong.get())) return true;
  for (Mahjong* m : Pieces())
    if (same(m)) return true;
  return false;
}

// A copy by value: later changes to the pieces do not reach it, so code that changes the grid must
// take a new one before asking the rules again. Empty cells keep the defaults of the grid.
rules::Grid Board::Snapshot() const {
  rules::Grid g(rows(), cols());
  for (int r = 0; r < rows(); ++r)
    for (int c = 0; c < cols(); ++c) {
      Mahjong* m = mahjongs.Get(r, c);
      if (!m) continue;
      rules::Cell& cell = g.At(r, c);
      cell.type = m->mahjongTypes;
      cell.number = m->number;
      cell.lockedLevel = m->lockedLevel;
      cell.isSpecial = m->isSpecial;
      cell.disableDestroy = m->disableDestroy;
      if (auto* b = dynamic_cast<Boost*>(m)) cell.boostType = b->type;
    }
  return g;
}

eng::Vec3 Board::PointerWorld() const {
  eng::Vec2 s = eng::Engine::Get().input().pointerPosition();
  eng::Camera* cam = MainCamera ? MainCamera : eng::Camera::main();
  // Without a camera the screen position is returned unchanged.
  if (!cam) return {s.x, s.y, 0};
  Vec3 w = cam->ScreenToWorldPoint({s.x, s.y, 0});
  return {w.x, w.y, 0};
}

// The board's localPosition is in its parent's space, so a pointer must be brought there before
// the two are compared.
eng::Vec3 Board::ToParent(eng::Vec3 world) const {
  Object* p = object()->parent();
  return p ? p->InverseTransformPoint(world) : world;
}

// `pp` is in the parent's space. Without auto-fall just the column matters here, and PutMahjong
// finds the landing row. With auto-fall the wanted column is first cut short by pieces in the
// tile's current row, and the landing row is then taken in the column it can really reach.
Board::Target Board::TargetAt(eng::Vec3 pp) const {
  int col = rules::ColumnAt(pp.x - object()->localPosition.x, cols(), W);
  if (!autoFallMode) return {rows() - 1, col};
  // The tile cannot pass a piece in its own row on the way to the wanted column.
  Target t{rows(), col};
  Mahjong* m = activeMahjong.get();
  if (!m) return t;
  rules::Grid g = Snapshot();
  Vec3 lp = m->object()->localPosition;
  int from = rules::ColumnAt(lp.x, cols(), W);
  int row = rules::RowAt(lp.y, rows(), H);
  t.col = rules::BlockedColumn(g, from, col, row);
  t.row = rules::LandingRow(g, t.col);
  return t;
}

// ---------------------------------------------------------------- input

void Board::Update() {
  // Booster mode takes over the input: a press goes to the booster, and keys, drags and the
  // game-over test below are skipped.
  if (BoosterMode) {
    if (eng::Engine::Get().input().worldPointerDown())
      eng::StartSeq(this, AddBoosterAction(eng::Engine::Get().input().pointerPosition()));
    return;
  }
  if (gameOver) return;
  auto& in = eng::Engine::Get().input();
  ReadKeys(in);
  if (in.worldPointerDown()) {
    if (!InputAllowed()) {
      // Held off (a chain still running, a dialog up): the press is not kept, but it shows.
      NotYet();
      return;
    }
    Vec3 p = PointerWorld();
    // Boosts are tested before a drag can begin, so a press on one fires it and leaves the hanging
    // tile alone.
    if (HitBoost(p)) {
      // The lambda takes its values as parameters, not captures: parameters are copied into the
      // coroutine's frame, while captures would die with the temporary lambda at the first wait.
      Run([](Board* b, Vec3 p) -> Seq<> { co_await b->CheckBoostClick(p, false); }(this, p));
      return;
    }
    if (!activeMahjong) {
      Run(AutoReleaseMahjong());
      return;
    }
    BeginAction(p);
  }
  if (dropping_) return;  // the release has been taken; the drop is sliding into its column
  if (MoveMode) MoveAction(PointerWorld());
  // A drag that began on the board ends on any release, even over a control.
  if (in.pointerUp() || (MoveMode && !in.pointerHeld())) Run(EndAction(PointerWorld(), false));
}

// Left and right walk the hanging tile a column at a time; Space or Enter drops it there. The
// keys are refused (with the same sign as a press) while input is held off.
void Board::ReadKeys(const eng::Input& in) {
  namespace k = eng::keys;
  // Both arrows in the same frame cancel out to 0.
  int dir = (in.GetKeyDown(k::Right) ? 1 : 0) - (in.GetKeyDown(k::Left) ? 1 : 0);
  bool drop = in.GetKeyDown(k::Space) || in.GetKeyDown(k::Return) || in.GetKeyDown(k::KeypadEnter);
  if (!dir && !drop) return;
  if (MoveMode || dropping_) return;  // the pointer is steering
  if (!InputAllowed() || !activeMahjong) {
    NotYet();
    return;
  }
  // The move goes first, so with an arrow and Space in one frame the tile drops in the new column.
  if (dir) KeyMove(dir);
  if (drop) KeyDrop();
}

// Counts from m->col, which MoveAction updates at once while the tile is still sliding, so quick
// presses add up. At column 0 a step left is clamped back to 0. The row of the aimed position does
// not matter, since TargetAt reads just its x.
void Board::KeyMove(int dir) {
  Mahjong* m = activeMahjong.get();
  if (!m || cols() <= 0) return;
  int col = std::clamp(m->col + dir, 0, cols() - 1);
  MoveAction(GetPositionOfBoard(rows() - 1, col));
}

void Board::KeyDrop() {
  Mahjong* m = activeMahjong.get();
  if (!m) return;
  ready = false;
  // Passing true lets EndAction run although no drag has set MoveMode. The inner max keeps the
  // clamp's upper bound from falling below its lower one on a grid without columns.
  Run(EndAction(GetPositionOfBoard(rows() - 1, std::clamp(m->col, 0, std::max(cols() - 1, 0))), true));
}

// Shows a refused press on the hanging tile, or on the first queued one when none hangs. The count
// rises even when nothing can be shown; a punch still running is not restarted, so fast presses do
// not pile up on the scale.
void Board::NotYet() {
  Mahjong* m = activeMahjong.get();
  if (!m && prepareBoard) {
    auto queued = prepareBoard->tiles();
    if (!queued.empty()) m = queued.front();
  }
  ++notYetCount;
  if (!m || notYetTween.IsActive()) return;
  notYetTween = eng::DoPunchScale(m->object(), {0.18f, 0.18f, 0}, 0.3f, 6);
}

void Board::BeginAction(eng::Vec3 worldPos) {
  Vec3 pp = ToParent(worldPos);
  Vec3 bp = object()->localPosition;
  // A press off the game area starts no drag: MoveMode stays false, so its release drops nothing.
  if (!rules::OnGameRect(pp.xy(), bp.xy(), gameRect, H)) return;
  Mahjong* m = activeMahjong.get();
  if (!m) return;
  m->col = rules::ColumnAt(pp.x - bp.x, cols(), W);
  Object* o = m->object();
  o->localPosition.z = 0;
  beginTween = eng::DoLocalMoveX(o, ColumnX(m->col), 0.2f);
  MoveMode = true;
  // Cleared for the length of the drag and drop; EndAction sets it again once the step is over.
  ready = false;
}

void Board::MoveAction(eng::Vec3 worldPos) {
  Mahjong* m = activeMahjong.get();
  if (!m) return;
  Target t = TargetAt(ToParent(worldPos));
  // A new slide starts just when the column changes. This runs every frame of a drag, and
  // restarting the 0.2 second tween each time would hold the tile back. The earlier tweens are
  // killed first because they drive the same x.
  if (t.col != m->col) {
    m->col = t.col;
    beginTween.Kill(false);
    beginTween = {};
    moveTween.Kill(false);
    Object* o = m->object();
    o->localPosition.z = 0;
    moveTween = eng::DoLocalMoveX(o, ColumnX(t.col), 0.2f);
  }
  m->row = t.row;
}

// Ends a drag, a key drop or a guide step; the last two pass `fromGuide`, as they have no drag. A
// second call while a drop is under way returns at once.
Seq<> Board::EndAction(eng::Vec3 worldPos, bool fromGuide) {
  if (!fromGuide && !MoveMode) co_return;
  if (dropping_) co_return;
  eng::Handle<Mahjong> m = activeMahjong;
  if (!m) {
    MoveMode = false;
    co_return;
  }
  // Clears the flag on whichever way the coroutine ends, including being destroyed halfway. The
  // shared pointer keeps the flag alive even if the board goes first. The guard lasts through the
  // whole chain and the release of the next tile.
  struct Dropping {
    std::shared_ptr<bool> flag;
    ~Dropping() { *flag = false; }
  } dropping{droppingFlag_};
  *droppingFlag_ = true;
  Target t = TargetAt(ToParent(worldPos));
  beginTween.Kill(false);
  moveTween.Kill(false);
  beginTween = {};
  moveTween = {};
  m->col = t.col;
  Object* o = m->object();
  float x = ColumnX(t.col);
  // A tile a full column or more away slides over first; a nearer one, say half a column off in
  // mid-slide, is set in place at once.
  if (std::fabs(o->localPosition.x - x) >= W) {
    o->localPosition.z = 0;
    endTween = eng::DoLocalMoveX(o, x, 0.05f);
    co_await endTween;
    if (!m) co_return;
  } else {
    o->localPosition = {x, o->localPosition.y, 0};
  }
  m->row = t.row;
  MoveMode = false;
  // Switched off before the put. The tile stays activeMahjong until its matches have settled, so a
  // landing callback arriving now would pass the test in OnAutoLanded and put it a second time.
  m->SetActiveMahjong(false);
  // Counted afresh for this drop; CheckAfterPut adds one per match in the chain. A match on
  // landing plus one made by the fall gives 2, the smallest combo announced.
  combo = 0;
  co_await PutMahjong(t.row, t.col);
  if (combo > 1) {
    IntParamWrap w{combo};
    EventManager::Emit(events::kMakeCombo, &w);
  }
  ready = true;
  EventManager::Emit(events::kOneStep);
}

// Sets the hanging tile in the grid, plays its fall, settles what it matches and hangs the next
// one. It is shared by drops and auto-fall landings, so the step event and `ready` are left to the
// callers.
Seq<> Board::PutMahjong(int row, int col) {
  eng::Handle<Mahjong> m = activeMahjong;
  if (!m) co_return;
  if (CheckFailed(row)) {
    SetGameOver();
    co_return;
  }
  ready = false;
  col = std::clamp(col, 0, std::max(cols() - 1, 0));
  Object* o = m->object();
  o->localPosition = {ColumnX(col), o->localPosition.y, 0};
  m->col = col;
  m->row = row;
  // With auto-fall the row comes from where the tile touched; never put it over a piece.
  if (!autoFallMode || mahjongs.Get(row, col) || row < 0) {
    // Worked out on the grid as it is now, before the tile is in it. On a board of 10 rows the
    // last usable result is 9; 10 means the column is full.
    int land = rules::LandingRow(Snapshot(), col);
    if (land >= rows()) {
      // The column is full: the tile rests above it, outside the grid.
      m->row = rows();
      co_await m->FallToRow(rows(), rows());
      SetGameOver();
      co_return;
    }
    m->row = land;
  }
  // The cell is taken before the fall is played, so whatever reads the grid meanwhile sees it as
  // occupied.
  mahjongs.Set(m->row, col, m.get());
  co_await m->FallToRow(m->row, rows());
  if (!m) co_return;
  co_await CheckAfterPut(m.get());
  // Cleared once the chain has settled and before the next release, which puts a new tile in its
  // place.
  activeMahjong = nullptr;
  co_await AutoReleaseMahjong();
}

// The board hears its own event: OnLevelFailed sets gameOver and switches the hanging tile off.
void Board::SetGameOver() {
  FailedWrap w{FailedWrap::kFullStack};
  EventManager::Emit(events::kLevelFailed, &w);
}

// Takes the next tile from the queue, or straight from the level manager when there is no queue,
// and hangs it over the release column. Row -1 says it has no place in the grid yet.
Seq<> Board::AutoReleaseMahjong() {
  Mahjong* next = prepareBoard ? prepareBoard->Pop() : (levelManager ? levelManager->nextMahjong() : nullptr);
  if (!next) {
    eng::Log::Error("Board: no tile to release");
    co_return;
  }
  eng::Handle<Mahjong> m(next);
  activeMahjong = m;
  Object* o = m->object();
  o->SetParent(object(), true);
  m->col = rules::ReleaseColumn(cols());
  m->row = -1;
  co_await eng::DoLocalMove(o, {ColumnX(m->col), o->localPosition.y, -1}, 0.1f);
  if (!m) co_return;
  // Another tile may have become the hanging one during the 0.1 second move, so this is tested
  // again before the landing is armed. The callback's raw pointer is compared with the hanging
  // tile in OnAutoLanded before it is used.
  if (autoFallMode && activeMahjong == m.get()) {
    eng::Handle<Board> self(this);
    Mahjong* raw = m.get();
    m->SetActiveMahjong(true, [self, raw] {
      if (self) self->OnAutoLanded(raw);
    });
  }
}

void Board::OnAutoLanded(Mahjong* m) {
  // Ignores a late callback for a tile that no longer hangs, or one that comes after the game is
  // over.
  if (!m || activeMahjong.get() != m || gameOver) return;
  beginTween.Kill(false);
  moveTween.Kill(false);
  MoveMode = false;
  Vec3 lp = m->object()->localPosition;
  // A contact that reads as below the bottom row counts as row 0.
  int row = std::max(0, rules::RowAt(lp.y, rows(), H));
  int col = rules::ColumnAt(lp.x, cols(), W);
  // A landing by contact is no step; input comes back once the put has settled.
  Run([](Board* b, int row, int col) -> Seq<> {
    co_await b->PutMahjong(row, col);
    b->ready = true;
  }(this, row, col));
}

// Switching on parks the hanging tile while the player picks a target; switching off arms its
// landing again, if auto-fall is on. The type and callback are replaced either way.
void Board::SetBoosterMode(bool on, BoostType type, std::function<void()> callback) {
  currentBoostType = type;
  BoosterCallback = std::move(callback);
  BoosterMode = on;
  if (Mahjong* m = activeMahjong.get()) {
    if (on) {
      m->SetActiveMahjong(false);
    } else if (autoFallMode) {
      eng::Handle<Board> self(this);
      m->SetActiveMahjong(true, [self, m] {
        if (self) self->OnAutoLanded(m);
      });
    }
  }
}

// ---------------------------------------------------------------- bus handlers

void Board::OnLevelLoaded(EventParam) {
  ready = false;
  // A new level ends whatever the last attempt was still doing; the next "start-game" builds.
  if (auto* s = eng::Engine::Get().Service<eng::Sequences>()) s->KillAll(this);
  MoveMode = false;
  // Update leaves the board alone from here until StartGame clears this.
  gameOver = true;
  if (levelManager) currentLevel = levelManager->currentLevel;
}

void Board::OnStartGame(EventParam) {
  // Also ends a build still running, so two "start-game" events in a row cannot both fill the
  // grid.
  if (auto* s = eng::Engine::Get().Service<eng::Sequences>()) s->KillAll(this);
  Run(ResetGame());
}

void Board::OnLevelClear(EventParam p) {
  if (Mahjong* m = activeMahjong.get()) m->SetActiveMahjong(false);
  MoveMode = false;
  gameOver = true;
  // Started directly, not through Run: WinAction first waits until input is allowed and takes its
  // own Busy hold after that wait.
  eng::StartSeq(this, WinAction(p));
}

void Board::OnLevelFailed(EventParam) {
  // After a win, or a failure already taken, a further failure changes nothing.
  if (gameOver) return;
  MoveMode = false;
  gameOver = true;
  if (Mahjong* m = activeMahjong.get()) m->SetActiveMahjong(false);
}

void Board::OnReviveGame(EventParam p) {
  const FailedWrap* w = p.As<FailedWrap>();
  // An event without a FailedWrap gives an empty type, and Revive then just clears gameOver.
  Run(Revive(w ? w->failedType : std::string()));
}

void Board::OnPauseGame(EventParam) { ready = false; }
void Board::OnResumeGame(EventParam) { ready = true; }

// Tells whether a hint or theme change redraws the piece. False for null, so callers may pass the
// hanging tile without a test of their own.
bool Board::Redrawn(const Mahjong* m) {
  return m && m->mahjongTypes != MahjongTypes::boost && m->mahjongTypes != MahjongTypes::appleTree &&
         m->mahjongTypes != MahjongTypes::balloon;
}

void Board::OnHintShowChange(EventParam) {
  if (Redrawn(activeMahjong.get())) activeMahjong->SetNumberLabel();
  for (Mahjong* m : Pieces())
    if (Redrawn(m)) m->SetNumberLabel();
}

void Board::OnThemeChanged(EventParam) {
  // The mode is read again as well, so the next match check follows the rules of the mode now
  // stored.
  gameMode = ReadGameMode();
  if (Redrawn(activeMahjong.get())) activeMahjong->UpdateImage();
  for (Mahjong* m : Pieces())
    if (Redrawn(m)) m->UpdateImage();
}

// ---------------------------------------------------------------- build, revive, win

Mahjong* Board::MakePiece(const std::string& path, MahjongTypes kind) {
  Object* o = nullptr;
  if (eng::Resources* r = Res()) o = r->Instantiate(path, object());
  Mahjong* m = o ? o->GetComponent<Mahjong>() : nullptr;
  if (!m) {
    if (o) Object::Destroy(o);
    PieceLook look;
    look.picture = std::string("Pieces/") + KindName(kind);
    m = BuildPiece<Mahjong>(object(), KindName(kind), look);
  }
  m->mahjongTypes = kind;
  return m;
}

Seq<> Board::ResetGame() {
  if (!currentLevel && levelManager) currentLevel = levelManager->currentLevel;
  // This copy keeps the level alive through the waits below, even if currentLevel is replaced.
  std::shared_ptr<const Level> level = currentLevel;
  if (!level) {
    eng::Log::Error("Board: \"start-game\" without a loaded level");
    co_return;
  }
  // Holds off play while the board is being built.
  gameOver = true;
  MoveMode = false;
  for (auto& ch : object()->children()) Object::Destroy(ch.get());
  const int R = level->row, C = level->col;
  gameRect = {W * C, H * R};
  mahjongs.Reset(R, C);
  fixItems.Reset(R, C);
  bubbleList.clear();
  // The hanging tile may be a child of the board and already be on its way out from the loop
  // above; the test avoids destroying it twice.
  if (Mahjong* a = activeMahjong.get())
    if (!a->object()->IsDestroying()) Object::Destroy(a->object());
  activeMahjong = nullptr;

  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) {
      // Cells are stored row by row from row 0: with 8 columns, row 2, column 3 is index 19. A
      // layer shorter than the grid leaves the remaining cells empty.
      size_t i = (size_t)C * r + c;
      if (i < level->fixLayer.size() && level->fixLayer[i].type != FixTargetType::None) {
        Object* o = nullptr;
        if (eng::Resources* res = Res()) o = res->Instantiate(bubbleTemplate, object());
        // Without a template, a bare object with an "Image" child stands in for the bubble.
        if (!o) {
          o = Object::Create("Bubble", object());
          Object::Create("Image", o);
        }
        Bubble* b = o->GetComponent<Bubble>();
        if (!b) b = o->AddComponent<Bubble>();
        b->row = r;
        b->col = c;
        b->lockedLevel = level->fixLayer[i].lockedLevel;
        co_await AddFixItem(b);
      }
      if (i >= level->mahjongs.size()) continue;
      const MahjongContent& e = level->mahjongs[i];
      Mahjong* m = nullptr;
      switch (e.type) {
        case MahjongTypes::wan:
        case MahjongTypes::tong:
        case MahjongTypes::tiao:
        case MahjongTypes::feng:
          m = MahjongPool::GetMahjong();
          if (m) {
            m->object()->SetParent(object(), false);
            m->SetMahjong(e);
          }
          break;
        case MahjongTypes::balloon:
        case MahjongTypes::appleTree:
        case MahjongTypes::chest: {
          const std::string& path = e.type == MahjongTypes::balloon     ? balloonTemplate
                                    : e.type == MahjongTypes::appleTree ? appleTreeTemplate
                                                                        : chestTemplate;
          m = MakePiece(path, e.type);
          m->lockedLevel = std::clamp(e.lockedLevel, 0, 2);
          m->UpdateLocks();
          // Trees and toys can take part in a clear, but DestoryMatched drops pieces with this
          // mark from its destroy list.
          m->disableDestroy = e.type == MahjongTypes::appleTree;
          break;
        }
        case MahjongTypes::toy:
          m = MakePiece(toyTemplate, e.type);
          m->disableDestroy = true;
          break;
        default: break;  // none, bubble, boost: the cell stays empty
      }
      if (!m) continue;
      m->row = r;
      m->col = c;
      co_await AddMahjong(m);
    }
  // Done after the pieces are in, since a bubble's status depends on whether a piece covers it.
  SetBubbleStatus();
  co_await StartGame();
}

// The piece starts 2 units above its cell and drops in with its trail off. ResetGame waits for it
// before the next cell, so a full board of 10 rows and 8 columns takes 80 times 0.05, about 4
// seconds.
Seq<> Board::AddMahjong(Mahjong* piece) {
  eng::Handle<Mahjong> m(piece);
  Object* o = m->object();
  o->SetParent(object(), false);
  mahjongs.Set(m->row, m->col, m.get());
  Vec3 p = GetLocalPosition(m->row, m->col);
  o->localPosition = {p.x, p.y + 2, 0};
  m->SetTrailActive(false);
  co_await eng::DoLocalMove(o, p, 0.05f);
  if (!m) co_return;
  m->SetTrailActive(true);
}

Seq<> Board::AddFixItem(Bubble* bubble) {
  eng::Handle<Bubble> b(bubble);
  Object* o = b->object();
  o->SetParent(object(), false);
  // Bubbles live in a grid of their own, so one can share its cell with a piece.
  fixItems.Set(b->row, b->col, b.get());
  bubbleList.push_back(b);
  Vec3 p = GetLocalPosition(b->row, b->col);
  o->localPosition = {p.x, p.y + 2, 0};
  co_await eng::DoLocalMove(o, p, 0.05f);
}

// Opens play after a build and after a full-stack revive. The ready event goes out once a tile
// hangs.
Seq<> Board::StartGame() {
  ready = true;
  gameOver = false;
  co_await AutoReleaseMahjong();
  EventManager::Emit(events::kGameReadyPlay);
}

// After a full stack, removes the hanging tile and the suit tiles of the top two rows, rows 9 and
// 8 on a board of 10; other kinds stay. Any other failure type just lets play go on with the tile
// still hanging.
Seq<> Board::Revive(std::string failedType) {
  if (failedType == FailedWrap::kFullStack) {
    std::vector<Seq<>> going;
    if (Mahjong* a = activeMahjong.get()) going.push_back(a->DestroyIt());
    activeMahjong = nullptr;
    for (int r : {rows() - 1, rows() - 2}) {
      if (r < 0) continue;
      for (int c = 0; c < cols(); ++c) {
        Mahjong* m = mahjongs.Get(r, c);
        if (!m || !IsSuit(m->mahjongTypes)) continue;
        // Emptied before the piece is animated away, so the cell is already free.
        mahjongs.Set(r, c, nullptr);
        m->row = m->col = -1;
        going.push_back(m->DestroyIt());
      }
    }
    co_await eng::WhenAll(std::move(going));
    co_await StartGame();
  }
  gameOver = false;
}

Seq<> Board::WinAction(EventParam param) {
  // The winning move (or a dialog that paused the board) finishes first.
  while (!InputAllowed()) co_await eng::WaitMs(500);
  Busy hold(busy_);
  LevelFeedback::Play(ActiveLevelContext().feedback.showFireworksWin);
  // A failure while firing the boosts is logged and swallowed here, so the clearing and the win
  // dialog still follow.
  try {
    co_await ClearBoost();
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Board: firing the boosts at the win failed: ") + e.what());
  }
  co_await ClearAllMahjongs();
  co_await eng::WaitMs(1000);
  LevelFeedback::Play(ActiveLevelContext().feedback.hideFireworksWin);
  EventManager::Emit(events::kWinDialog, param);
}

Seq<> Board::ClearAllMahjongs() {
  for (int r = 0; r < rows(); ++r) {
    std::vector<Seq<>> going;
    for (int c = 0; c < cols(); ++c)
      if (Mahjong* m = mahjongs.Get(r, c)) {
        // Emptied as it goes, so nothing reads a piece that is on its way out.
        mahjongs.Set(r, c, nullptr);
        going.push_back(m->DestroyIt());
      }
    // An empty row costs neither a sound nor a wait.
    if (going.empty()) continue;
    PlayDestroySound();
    co_await eng::WhenAll(std::move(going));
  }
}

// Fills the empty cells from row 0 up. New tiles start at the top row of their column, and their
// falls are gathered to be awaited together; no matches are looked for here.
Seq<> Board::FullFillBoard() {
  if (!levelManager) co_return;
  std::vector<Seq<>> falls;
  for (int r = 0; r < rows(); ++r)
    for (int c = 0; c < cols(); ++c) {
      if (mahjongs.Get(r, c)) continue;
      Mahjong* m = levelManager->nextMahjong();
      if (!m) co_return;
      mahjongs.Set(r, c, m);
      m->row = r;
      m->col = c;
      Object* o = m->object();
      o->SetParent(object(), false);
      Vec3 top = GetLocalPosition(rows() - 1, c);
      o->localPosition = top;
      o->localScale = Vec3::One();
      m->SetHide(false);
      falls.push_back(m->FallToRow(r, rows()));
    }
  co_await eng::WhenAll(std::move(falls));
}

// ---------------------------------------------------------------- matching and clearing

Seq<> Board::CheckAfterPut(Mahjong* piece) {
  eng::Handle<Mahjong> m(piece);
  // Only suit tiles with a place in the grid can start a match.
  if (!m || (m->row == -1 && m->col == -1) || !IsSuit(m->mahjongTypes)) co_return;
  // An earlier match in the same chain may have taken the piece out of its cell.
  if (mahjongs.Get(m->row, m->col) != m.get()) co_return;
  auto cells = rules::FindMatch(Snapshot(), {m->row, m->col}, gameMode);
  // Three or more cells make a match. Clearing it leads through FallAfterDestroy back to this
  // method, and that is how one drop sets off a chain.
  if (cells.size() >= 3) {
    std::vector<Mahjong*> matched;
    for (auto p : cells) AddUnique(matched, mahjongs.Get(p.row, p.col));
    co_await DestoryMatched(std::move(matched), m.get());
    ++combo;
  }
  SetBubbleStatus();
}

// A locked piece uses up its part in the match by losing a lock and stays on the board; the rest
// are returned. Of three matched tiles with one locked, two are scored and cleared.
std::vector<Mahjong*> Board::CheckkLockedMahjong(const std::vector<Mahjong*>& matched) {
  std::vector<Mahjong*> free;
  for (Mahjong* m : matched) {
    if (!m) continue;
    if (m->lockedLevel > 0) m->Unlock();
    else free.push_back(m);
  }
  return free;
}

void Board::PlayDestroySound() {
  LevelFeedback::Play(ActiveLevelContext().feedback.destroyMahjong);
  LevelFeedback::Play(ActiveLevelContext().feedback.lightVibrate);
}

// Clears a match: touches the items next to it, opens locks, scores, may leave a boost, and then
// destroys and drops pieces. Neighbours and boost type are worked out from the whole match, locked
// pieces included; score and bubbles from the unlocked ones.
Seq<> Board::DestoryMatched(std::vector<Mahjong*> allMatchedIn, Mahjong* landed) {
  std::vector<Mahjong*> allMatched;
  for (Mahjong* p : allMatchedIn) AddUnique(allMatched, p);
  eng::Handle<Mahjong> m(landed);
  std::vector<rules::CellPos> cells;
  // Noted now, while the pieces still have their places; ChooseBoostType reads the shape of the
  // match from these cells.
  for (Mahjong* p : allMatched) cells.push_back({p->row, p->col});

  std::vector<Mahjong*> balloons = TouchNearItems(allMatched);
  std::vector<Mahjong*> matched = CheckkLockedMahjong(allMatched);
  std::vector<Mahjong*> destroyItems = matched;
  CheckBubble(matched);
  // Pieces that cannot be destroyed leave this list but stay in `matched`, so they still score.
  std::erase_if(destroyItems, [](Mahjong* p) { return p->disableDestroy; });
  if (!matched.empty()) {
    int n = (int)matched.size();
    // The total is split evenly in whole points; the empty test above keeps `n` from being 0. A
    // total of 100 over 3 pieces would give 33 each.
    int each = rules::ComputeScore(n) / n;
    if (ScorePool* pool = scorePool ? scorePool : ScorePool::Find())
      for (Mahjong* p : matched) pool->AddScore(each, p->object()->position());
  }
  // Added after the scoring, so balloons touched by the match earn no share of it here.
  for (Mahjong* b : balloons) AddUnique(destroyItems, b);

  // Four or more matched pieces, counting those that were locked, leave a boost in the landed
  // tile's cell.
  if (allMatched.size() >= 4 && m && m->row >= 0 && m->col >= 0) {
    Boost* boost = CreateBoost(m->row, m->col);
    boost->SetBoostType(rules::ChooseBoostType(cells));
    // The boost now holds the landed tile's cell, so the tile is announced and removed here on its
    // own. Left in the list it would be announced again by FallAfterDestroy.
    std::erase(destroyItems, m.get());
    MahjongsWrap first{{m.get()}};
    EventManager::Emit(events::kDestroyMahjongs, &first);
    m->row = m->col = -1;
    // The sequence belongs to the tile and is not awaited, so it plays while the others fly to the
    // boost.
    eng::StartSeq(m.get(), m->DestroyIt());
    std::vector<eng::TweenHandle> converge;
    Vec3 to = boost->object()->position();
    for (Mahjong* p : destroyItems)
      converge.push_back(eng::DoMove(p->object(), to, 0.4f).SetEase(eng::Ease::InBack));
    co_await eng::WaitTweens(std::move(converge));
  }

  // Some pieces may be gone after their animation, so the list is filtered again before the fall.
  auto going = Handles(destroyItems);
  std::vector<Seq<>> destroys;
  for (Mahjong* p : Alive(going)) destroys.push_back(p->DestroyIt());
  co_await eng::WhenAll(std::move(destroys));
  co_await FallAfterDestroy(Alive(going));
}

// Empties the cells of the destroyed pieces, announces them, lets the rest fall and checks what
// has moved for new matches.
Seq<> Board::FallAfterDestroy(std::vector<Mahjong*> destroyedIn) {
  PlayDestroySound();
  auto destroyed = Handles(destroyedIn);
  // Taken before the cells are emptied: ApplyGravity gets the old grid together with the list of
  // cleared cells.
  rules::Grid grid = Snapshot();
  std::vector<rules::CellPos> cells;
  for (Mahjong* p : destroyedIn)
    if (p->row >= 0 && p->col >= 0 && mahjongs.Get(p->row, p->col) == p) {
      // Reached just when the cell still holds this very piece, so a boost that has taken its
      // place is not wiped out.
      cells.push_back({p->row, p->col});
      mahjongs.Set(p->row, p->col, nullptr);
    }
  {
    // Sent after the cells are emptied, so handlers already find them free.
    MahjongsWrap w{Alive(destroyed)};
    EventManager::Emit(events::kDestroyMahjongs, &w);
  }
  // The handlers may have ended the level or rebuilt nothing; the grid is still ours.
  rules::GravityResult fall = rules::ApplyGravity(grid, cells);
  std::vector<Seq<>> falls;
  // The moves must run in the order given. If row 0 is cleared, the piece in row 1 has to leave
  // before the one in row 2 takes its cell, or it would be overwritten. Pieces stay in their
  // column, so just the row is updated.
  for (const rules::FallMove& mv : fall.moves) {
    Mahjong* p = mahjongs.Get(mv.from.row, mv.from.col);
    if (!p) continue;
    mahjongs.Set(mv.from.row, mv.from.col, nullptr);
    mahjongs.Set(mv.to.row, mv.to.col, p);
    p->row = mv.to.row;
    falls.push_back(p->FallToRow(mv.to.row, rows()));
  }
  // Collected by cell before any new match can shift the pieces again.
  std::vector<eng::Handle<Mahjong>> moved;
  for (rules::CellPos c : fall.moved)
    if (Mahjong* p = mahjongs.Get(c.row, c.col)) moved.emplace_back(p);
  co_await eng::WhenAll(std::move(falls));
  for (auto& d : destroyed)
    if (d && !(d->row >= 0 && mahjongs.Get(d->row, d->col) == d.get())) d->row = d->col = -1;
  // One after another: an earlier check may move or remove a later piece, and CheckAfterPut reads
  // its current place.
  for (auto& p : moved)
    if (p) co_await CheckAfterPut(p.get());
  co_await CheckToy();
}

// ---------------------------------------------------------------- pieces the board makes

Boost* Board::CreateBoost(int row, int col) {
  Boost* b = nullptr;
  if (eng::Resources* r = Res())
    if (Object* o = r->Instantiate(boostTemplate, object())) {
      b = o->GetComponent<Boost>();
      if (!b) Object::Destroy(o);
    }
  if (!b) {
    PieceLook look;
    look.picture = "Boost/3";
    look.withLocks = false;
    look.withTrail = false;
    look.withNumber = false;
    b = BuildPiece<Boost>(object(), "Boost", look);
  }
  b->mahjongTypes = MahjongTypes::boost;
  b->number = 1;
  Object* o = b->object();
  o->SetParent(object(), false);
  o->localPosition = GetLocalPosition(row, col);
  o->localScale = Vec3::One();
  mahjongs.Set(row, col, b);
  b->row = row;
  b->col = col;
  return b;
}

void Board::SetBubbleStatus() {
  // Handles of popped bubbles are dropped first, because the loop below uses the rest without a
  // test.
  std::erase_if(bubbleList, [](const eng::Handle<Bubble>& b) { return !b; });
  for (auto& b : bubbleList) b->SetStatus(mahjongs.Get(b->row, b->col) != nullptr);
}

Boost* Board::HitBoost(eng::Vec3 worldPos) const {
  eng::Physics2D* ph = eng::Physics2D::Get();
  if (!ph) return nullptr;
  // Physics can still report a boost that has left the grid; one counts only while its cell holds
  // it.
  for (eng::Collider2D* c : ph->OverlapPointAll(worldPos.xy()))
    if (auto* b = c->object()->GetComponent<Boost>())
      if (b->row >= 0 && mahjongs.Get(b->row, b->col) == b) return b;
  return nullptr;
}

// ---------------------------------------------------------------- boosts

Seq<bool> Board::CheckBoostClick(eng::Vec3 worldPos, bool guide) {
  Boost* b = HitBoost(worldPos);
  if (!b) co_return false;
  co_await MakeBoost(b, guide);
  co_return true;
}

void Board::GuideTap(eng::Vec3 worldPos, std::function<void(bool)> done) { Run(GuideTapSeq(worldPos, std::move(done))); }

// A guide's tap fires the boost under it or, if there is none, drops the hanging tile at that
// place. `done` is called after the whole chain, with true for a boost and false for a drop.
Seq<> Board::GuideTapSeq(eng::Vec3 worldPos, std::function<void(bool)> done) {
  bool boost = co_await CheckBoostClick(worldPos, true);
  if (!boost) co_await EndAction(worldPos, true);
  if (done) done(boost);
}

// Items, bubbles, toys, firing boosts and the boosters: boost_board.cpp.

}  // namespace tf
