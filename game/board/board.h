#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/seq/seq.h"
#include "engine/tween/tween.h"
#include "game/board/board_pieces.h"
#include "game/board/board_events.h"
#include "game/board/grid_rules.h"
#include "game/board/level.h"

namespace eng {
class Camera;
class Input;
}

namespace tf {

class LevelManager;
class Mahjong;
class PrepareBoard;
class ScorePool;

// R x C weak references, [row][col]; a cell whose piece has been freed reads as empty.
template <class T>
class PieceGrid {
 public:
  void Reset(int rows, int cols) {
    rows_ = std::max(rows, 0);
    cols_ = std::max(cols, 0);
    cells_.assign((size_t)rows_ * cols_, {});
  }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool OnBoard(int r, int c) const { return r >= 0 && r < rows_ && c >= 0 && c < cols_; }
  T* Get(int r, int c) const { return OnBoard(r, c) ? cells_[(size_t)r * cols_ + c].get() : nullptr; }
  void Set(int r, int c, T* p) {
    if (OnBoard(r, c)) cells_[(size_t)r * cols_ + c] = eng::Handle<T>(p);
  }

 private:
  int rows_ = 0, cols_ = 0;
  std::vector<eng::Handle<T>> cells_;
};

// The board: the grid of pieces and the player's move, the build, revive and win sequences
// and the clearing of matches. The rules themselves are the plain-grid ones of grid_rules.h.
class Board : public eng::Component {
 public:
  PieceGrid<Mahjong> mahjongs;
  PieceGrid<FixTarget> fixItems;
  GameMode gameMode = GameMode::Ravelle;
  std::vector<eng::Handle<Bubble>> bubbleList;
  PrepareBoard* prepareBoard = nullptr;
  ScorePool* scorePool = nullptr;
  eng::Camera* MainCamera = nullptr;
  eng::Handle<Mahjong> activeMahjong;
  // Piece templates by resource path.
  std::string boostTemplate = Boost::kTemplatePath;
  std::string bubbleTemplate = Bubble::kTemplatePath;
  std::string appleTreeTemplate = "Board/AppleTree";
  std::string balloonTemplate = "Board/Balloon";
  std::string chestTemplate = "Board/Chest";
  std::string toyTemplate = "Board/Toy";
  LevelManager* levelManager = nullptr;
  std::shared_ptr<const Level> currentLevel;
  bool ready = true;
  bool gameOver = true;
  bool autoFallMode = false;
  bool BoosterMode = false;
  BoostType currentBoostType = BoostType::None;
  std::function<void()> BoosterCallback;
  eng::Vec2 gameRect{0, 0};
  int combo = 0;
  bool MoveMode = false;
  eng::TweenHandle beginTween, moveTween, endTween;


  // ---- the move
  eng::Seq<> EndAction(eng::Vec3 worldPos, bool fromGuide);
  eng::Seq<> PutMahjong(int row, int col);
  eng::Seq<> AutoReleaseMahjong();
  bool CheckFailed(int row) const { return row > rows() - 1; }
  void SetGameOver();
  eng::Vec3 GetPositionOfBoard(int row, int col) const;
  eng::Vec3 GetLocalPosition(int row, int col) const;
  bool FindMahjongInBoard(const MahjongContent& content) const;
  bool IsBoosterMode() const { return BoosterMode; }
  BoostType GetCurrentBoostType() const { return currentBoostType; }
  void SetBoosterMode(bool on, BoostType type, std::function<void()> callback = {});

  // ---- keyboard and gamepad (the window maps the pad's D-pad and A onto the same keys)
  void KeyMove(int dir);
  void KeyDrop();
  // The sign that a press or key came while input is held off: the hanging tile (or the next
  // one in the queue) bumps once. Counted for tests.
  void NotYet();
  int notYetCount = 0;
  eng::TweenHandle notYetTween;

  // ---- build, revive, win
  eng::Seq<> ResetGame();
  eng::Seq<> AddMahjong(Mahjong* m);
  eng::Seq<> AddFixItem(Bubble* b);
  eng::Seq<> StartGame();
  eng::Seq<> Revive(std::string failedType);
  eng::Seq<> WinAction(EventParam param);
  eng::Seq<> ClearAllMahjongs();
  eng::Seq<> FullFillBoard();

  // ---- matching and clearing
  eng::Seq<> CheckAfterPut(Mahjong* m);
  eng::Seq<> DestoryMatched(std::vector<Mahjong*> allMatched, Mahjong* m);
  eng::Seq<> FallAfterDestroy(std::vector<Mahjong*> destroyed);
  std::vector<Mahjong*> CheckkLockedMahjong(const std::vector<Mahjong*>& matched);
  void PlayDestroySound();

  // ---- items and boosts (boost_board.cpp)
  std::vector<Mahjong*> TouchNearItems(const std::vector<Mahjong*>& pieces);
  void CheckBubble(const std::vector<Mahjong*>& pieces);
  eng::Seq<> CheckToy();
  eng::Seq<bool> CheckBoostClick(eng::Vec3 worldPos, bool guide);
  // The tutorial's tap at `worldPos`: fires the boost there, else drops the hanging tile into
  // that column, as the board's own work (it ends cleanly even if the tutorial goes first).
  // `done` hears whether a boost was fired, once the move is over.
  void GuideTap(eng::Vec3 worldPos, std::function<void(bool boost)> done);
  // The tutorial's drag: the hanging tile follows the pointer over the columns, and nothing
  // drops until the tutorial says so.
  void GuideSteer(eng::Vec3 worldPos) { MoveAction(worldPos); }
  // The column a release at `worldPos` would drop into.
  int ColumnUnder(eng::Vec3 worldPos) const { return TargetAt(ToParent(worldPos)).col; }
  eng::Seq<> MakeBoost(Boost* boost, bool final);
  eng::Seq<> ClearBoost();
  eng::Seq<> AddBoosterAction(eng::Vec2 screenPos);
  // The boosts above, below, right and left of a boost, in that order.
  std::vector<Boost*> GetNearBoost(Boost* boost) const;
  // Clears a boost's area and fires what it caught; gives what it removed.
  eng::Seq<std::vector<BoostRemoval>> BoostItems(Boost* b, bool final);
  Boost* CreateBoost(int row, int col);
  void SetBubbleStatus();

  // ---- queries
  int rows() const { return mahjongs.rows(); }
  int cols() const { return mahjongs.cols(); }
  // The grid as plain values for the rules.
  rules::Grid Snapshot() const;
  std::vector<Mahjong*> Pieces() const;
  // A new touch may start a drop or a boost: ready, and no drop, chain, boost, build or
  // revive still running (a "resume-game" during one sets `ready` early).
  bool InputAllowed() const { return ready && *busy_ == 0; }
  bool SequenceRunning() const { return *busy_ > 0; }

  // ---- bus handlers
  void OnLevelLoaded(EventParam);
  void OnStartGame(EventParam);
  void OnLevelClear(EventParam);
  void OnLevelFailed(EventParam);
  void OnReviveGame(EventParam);
  void OnPauseGame(EventParam);
  void OnResumeGame(EventParam);
  void OnHintShowChange(EventParam);
  void OnThemeChanged(EventParam);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  EventSubscriptions bus_;
  // Counts the running sequences that hold input; shared so a killed sequence's guard can
  // still count down after the board is gone.
  class Busy {
   public:
    explicit Busy(std::shared_ptr<int> n) : n_(std::move(n)) { ++*n_; }
    ~Busy() { --*n_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    std::shared_ptr<int> n_;
  };

  struct Target {
    int row = 0, col = 0;
  };
  void Run(eng::Seq<> s);
  eng::Seq<> Held(eng::Seq<> s);
  eng::Seq<> GuideTapSeq(eng::Vec3 worldPos, std::function<void(bool)> done);
  eng::Vec3 PointerWorld() const;
  eng::Vec3 ToParent(eng::Vec3 world) const;
  float ColumnX(int col) const;
  Target TargetAt(eng::Vec3 parentPoint) const;
  void ReadKeys(const eng::Input& in);
  void BeginAction(eng::Vec3 worldPos);
  void MoveAction(eng::Vec3 worldPos);
  void OnAutoLanded(Mahjong* m);
  Mahjong* MakePiece(const std::string& path, MahjongTypes kind);
  Boost* HitBoost(eng::Vec3 worldPos) const;
  static GameMode ReadGameMode();
  static bool Redrawn(const Mahjong* m);

  std::shared_ptr<int> busy_ = std::make_shared<int>(0);
  // From a release until its tile is put: no second drop, and the drag no longer steers.
  std::shared_ptr<bool> droppingFlag_ = std::make_shared<bool>(false);
  bool& dropping_ = *droppingFlag_;
};

}  // namespace tf
