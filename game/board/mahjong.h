#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/image.h"
#include "engine/seq/seq.h"
#include "game/board/level.h"

namespace eng {
class SpriteRenderer;
class TrailRenderer;
class Rigidbody2D;
class Collider2D;
}  // namespace eng

namespace tf {

// Where tile pictures come from: the player's tile theme and number-hint switch. Reads the
// player's game data; tests and the gallery can pin them.
struct TileTheme {
  static int Current();           // themes start at 1
  static bool NumberHintsShown();
  static void Override(int theme) { override_ = theme; }  // 0 follows the player again
  static void OverrideHints(int shown) { hintsOverride_ = shown; }  // -1 follows the player
  // Themes 1 and 4 draw every kind on one back and lay gold over the whole tile.
  static bool IsClassic(int theme) { return theme == 1 || theme == 4; }

 private:
  static inline int override_ = 0;
  static inline int hintsOverride_ = -1;
};

// Draw orders of a tile's parts; SetHide moves face and back below the board.
namespace tile_order {
inline constexpr int kBack = 10, kGold = 11, kFace = 12, kNumber = 13, kLock = 14, kHideShift = 3;
}

// A board piece: a suit tile, or an item that shares the tile's model.
class Mahjong : public eng::Component {
 public:
  static constexpr eng::Vec2 kFaceSize{1.12f, 1.48f};

  MahjongTypes mahjongTypes = MahjongTypes::none;
  int number = 1;
  eng::SpriteRenderer* face = nullptr;
  eng::SpriteRenderer* back = nullptr;
  eng::SpriteRenderer* goldCover = nullptr;
  eng::SpriteRenderer* numberLabel = nullptr;  // optional
  eng::Object* lock1 = nullptr;
  eng::Object* lock2 = nullptr;
  std::string iceBreakEffect = "Effects/IceBreak";       // template made when a lock level goes
  std::string destroyEffect = "Effects/MahjongDestroy";  // template made when the tile is destroyed
  int row = -1, col = -1;
  float destFallPosY = 0;
  std::function<void()> fallFinishCallback;
  bool isTarget = false, isCollect = false;
  int lockedLevel = 0;
  bool disableDestroy = false;
  bool isSpecial = false;
  bool isActived = false;
  // Draws with this tile theme instead of the player's (0: the player's).
  int themeOverride = 0;

  virtual void Unlock();
  virtual eng::Seq<> DestroyIt();

  void SetMahjong(const MahjongContent& content);
  void UpdateImage();
  void SetNumberLabel();
  void UpdateLocks();
  int theme() const { return themeOverride > 0 ? themeOverride : TileTheme::Current(); }

  // Pictures by the player's theme (or the given one); null when the texture does not load.
  static eng::SpritePtr GetSpriteOfMahjong(MahjongTypes type, int num, int theme = 0);
  static eng::SpritePtr GetSpriteOfBackground(MahjongTypes type, int theme = 0);
  static eng::SpritePtr GetGoldSprite(int theme = 0);
  static eng::SpritePtr GetNumberSprite(int num);
  static std::string FacePath(MahjongTypes type, int num, int theme);
  static std::string BackPath(MahjongTypes type, int theme);
  static std::string GoldPath(int theme);

  // Seconds a fall over `distance` board units takes, before the landing squash.
  static float FallDuration(float distance);
  static constexpr float kSquashStep = 0.05f;
  // Falls in local space to the centre of `row` of a board `boardRows` high, then squashes.
  eng::Seq<> FallToRow(int row, int boardRows);

  // Auto-fall: a slow dynamic body that stops on the piece below or the bottom collider.
  void SetActiveMahjong(bool actived, std::function<void()> finishedCallback = {});
  void SetTrailActive(bool actived);
  void SetHide(bool hided);
  bool hidden() const { return hidden_; }
  eng::Rigidbody2D* body() const { return body_; }
  // A contact of the auto-falling body (public so tests can drive it without a physics step).
  void OnContact(eng::Collider2D* other);

 protected:
  void OnDestroy() override;

 private:
  eng::Rigidbody2D* body_ = nullptr;
  int contactListener_ = 0;
  bool hidden_ = false;
};

// The group of equal suit tiles, 4-connected, around a tile.
class CompareUtil {
 public:
  using Grid = std::vector<std::vector<Mahjong*>>;  // [row][col], null for an empty cell
  explicit CompareUtil(const Grid& grid) : mahjongs(grid) {}
  void FindSame(Mahjong* m);
  const std::vector<Mahjong*>& GetResult() const { return results; }
  static bool Equal(const Mahjong* a, const Mahjong* b);

  const Grid& mahjongs;
  std::vector<Mahjong*> results;
  static constexpr MahjongTypes compareTypes[] = {MahjongTypes::feng, MahjongTypes::wan, MahjongTypes::tiao,
                                                  MahjongTypes::tong};
};

// Recycles plain tiles; one per scene, found or made on first use.
class MahjongPool : public eng::Component {
 public:
  static constexpr const char* kTemplatePath = "Board/Mahjong";
  std::vector<eng::Handle<Mahjong>> pool;

  static Mahjong* GetMahjong();
  static void ReturnMahjong(Mahjong* tile);
  static MahjongPool* Find();
};

// The look of a piece made by a template.
struct PieceLook {
  std::string picture;      // a picture for items ("Pieces/balloon"); empty for suit tiles
  bool withLocks = true;
  bool withTrail = true;
  bool withNumber = true;
};

// Builds a piece object with its parts (back, gold cover, face, number hint, locks, trail,
// collider) and a component of type T (Mahjong or an item kind).
eng::Object* BuildPieceObject(eng::Object* parent, const std::string& name, const PieceLook& look,
                              const std::function<Mahjong*(eng::Object*)>& addComponent);
template <class T> T* BuildPiece(eng::Object* parent, const std::string& name, const PieceLook& look = {}) {
  T* made = nullptr;
  BuildPieceObject(parent, name, look, [&](eng::Object* o) { return made = o->AddComponent<T>(); });
  return made;
}

// Registers the tile, item piece and effect templates under their resource paths.
void RegisterBoardTemplates();

}  // namespace tf
