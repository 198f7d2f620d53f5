#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/seq/seq.h"
#include "game/board/board_events.h"
#include "game/board/level.h"
#include "game/board/score.h"

namespace eng {
class Camera;
}
namespace eng::ui {
class Canvas;
class Image;
class Text;
}  // namespace eng::ui

namespace tf {

// One goal as the panel counts it.
struct GoalContent {
  TargetContent target;
  int finishedNumber = 0;  // held at targetCount once finished
  bool isFinished = false;
};

// One goal on the panel (and the look of a flying copy).
class GoalItem : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<GoalItem>& b);
  static constexpr const char* kTemplatePath = "LevelUI/GoalItem";

  eng::ui::Image* back = nullptr;       // tile back, or the item picture of an item goal
  eng::ui::Image* face = nullptr;       // tile face; hidden for item goals
  eng::ui::Image* goldCover = nullptr;  // gold frame over the back on some tile themes
  eng::ui::Text* numberLabel = nullptr; // the tile's number, as a hint
  eng::ui::Text* finshedLabel = nullptr;// how many are still to go
  eng::ui::Image* finishedImage = nullptr;  // the tick of a finished goal
  GoalContent content;

  // "Textures/Items/<name>" of an item kind; empty for kinds without one.
  static std::string ItemPictureName(MahjongTypes t);
  static bool IsTileGoal(TargetType t) { return t == TargetType::Destroy || t == TargetType::DestroySpecial; }
  static constexpr float kSmallFaceScale = 0.7f;  // faces on themes 2 and 3 fill less of the back

  void SetGoalContent(const GoalContent& c);
  void SetGoldenBG();
  void SetNumber();
  void UpdateImage();
  void AddFinished(int number);
  void SetFlyItem(MahjongTypes type, int number, TargetType targetType);
  void SetMahjong(MahjongTypes type, int number);
  // Moves this copy in world space to `position` over 1 s, then destroys it.
  eng::Seq<> FlyToPos(eng::Vec3 position);

  int toGo() const { return content.target.targetCount - content.finishedNumber; }

 private:
  void ShowTileFace();
  void ShowCount();
};

// The objects of the pieces a collect event carries, one per listed piece, for the flying
// copies' start. A piece that is gone flies from the middle of the board.
struct CollectedPieces {
  static std::vector<eng::Object*> Objects(const CollectItemWrap& w);
};

// The goal panel: one goal item per target of the loaded level, counted from the board's
// events, with a flying copy of everything counted, and the win once every goal is met.
class Goal : public eng::Component, public WinCheck {
 public:
  static void Describe(eng::ClassBuilder<Goal>& b);
  eng::Object* content = nullptr;  // where the goal items are laid out
  std::string goalItemTemplate = GoalItem::kTemplatePath;
  // The interface's canvas: board points reach the interface through the screen and it.
  // Found above the panel when null.
  eng::ui::Canvas* UICamera = nullptr;
  eng::Camera* mainCamera = nullptr;  // the board's camera; the main camera when null
  eng::Handle<Score> score;           // the argument of the win events; found when empty

  std::vector<TargetContent> targets;
  std::vector<eng::Handle<GoalItem>> goalItemList;
  bool isWin = false;

  static constexpr float kFlySeconds = 1.f;

  bool IsWin() const override { return isWin; }

  void OnLevelLoaded(EventParam p);
  void OnDestroyMahjongs(EventParam p);
  void OnCollectItems(EventParam p);
  void OnHintShowChange(EventParam p);
  void OnThemeChanged(EventParam p);

  void BuildGoalItems();
  void CheckLevelWin();
  // Makes a copy of (type, number) at `startPos` and flies it to `goalItem`.
  eng::Seq<> FlyGoalItem(MahjongTypes type, int number, eng::Vec3 startPos, GoalItem* goalItem);
  // A board point as a point of the interface (where the flying copies live).
  eng::Vec3 ProjectToInterface(eng::Vec3 world) const;
  // Copies in the air now.
  std::vector<GoalItem*> FlyingItems() const;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  EventSubscriptions bus_;
  GoalItem* MakeItem(eng::Object* parent);
  eng::Seq<> CountMahjongs(std::vector<std::pair<MahjongContent, eng::Vec3>> destroyed);
  eng::Seq<> CountCollected(std::string collectType, std::vector<eng::Vec3> starts);
  eng::ui::Canvas* InterfaceCanvas() const;
  std::vector<eng::Handle<GoalItem>> flies_;
};

}  // namespace tf
