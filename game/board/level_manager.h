#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/board/board_events.h"
#include "game/board/level.h"
#include "game/board/level_context.h"

namespace eng {
class Camera;
}

namespace tf {

class Mahjong;

// A kind and number, as the kind pool compares them.
using KindKey = std::pair<MahjongTypes, int>;

// Loads the level, keeps the pool of falling tile kinds and fits the camera and frame to it.
class LevelManager : public eng::Component {
 public:
  // Scene references (any may be null).
  eng::Object* board = nullptr;
  eng::Object* topCollider = nullptr;
  eng::Object* bottomCollider = nullptr;
  eng::Object* queuePane = nullptr;
  eng::Object* leaf = nullptr;    // the frame corner group
  eng::Object* cover = nullptr;
  eng::Object* background = nullptr;  // with its BackGroundTheme, fitted to the view
  eng::Object* center = nullptr;  // the strip along the top
  eng::Camera* mainCamera = nullptr;

  std::shared_ptr<const Level> currentLevel;
  // The level this scene plays, from its LevelContext; next-level moves it on.
  LevelChoice choice;
  std::vector<MahjongContent> preItems;
  std::vector<MahjongTypes> types;
  std::vector<MahjongContent> allMahjongs;

  // The kinds still on the board, the active tile and the queue. The board sets this; without
  // it the tiles under `board` and under the level manager count.
  std::function<void(std::vector<KindKey>& present)> collectPresentKinds;

  // Raised with the level number (0 for a level file) when a level cannot be played (no file
  // after the last level, or a broken file). With no listener the game goes back to "HomeScene".
  eng::Event<int> levelUnavailable;

  // Loads the chosen level: a shipped one by number, a level file, or the level in memory.
  bool LoadLevel();
  // False (and nothing changes) when level `index` has no valid asset.
  bool LoadLevel(int index);
  // Builds the pools from a level already in memory (tests, tools).
  void ApplyLevel(std::shared_ptr<const Level> level);

  Mahjong* nextMahjong();

  // The highest level number n such that levels 1..n all have files.
  static int LastLevelNumber();
  static bool HasLevel(int index);
  // "Levels/<index>" resolved to a file, empty when there is none.
  static std::string LevelFile(int index);
  // Level <index> has a file and the file reads as a level: what a life may be paid for.
  static bool CanPlay(int index);

  static bool IsPad();
  static bool IsPadModel(const std::string& model);

  // Camera size for a board of rows x cols on a screen; writes "Size:" and "sSize:" to the log.
  static float CameraSize(int rows, int cols, float screenW, float screenH, bool pad);
  // Rows and columns of the loaded level (the default board before one is loaded).
  std::pair<int, int> BoardSize() const {
    return currentLevel ? std::pair{currentLevel->row, currentLevel->col} : std::pair{Configs::kDefaultRows, Configs::kDefaultCols};
  }
  void SetCamera();
  void UpdateRect();
  void SetCoverRect();

  // Drops from `all` the kinds not present and not needed by a non-Collect target, while more
  // than one kind remains.
  static void PruneKinds(std::vector<MahjongContent>& all, const std::vector<KindKey>& present,
                         const std::vector<TargetContent>& targets);

  void OnNextLevel(EventParam);
  void OnRestartLevel(EventParam);
  void OnDestroyMahjongs(EventParam);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  EventSubscriptions bus_;
  void CollectDefaultPresent(std::vector<KindKey>& out, const std::vector<Mahjong*>& leaving) const;
  void Unavailable(int index);
  bool LoadFile(const std::string& file, int index);
};

}  // namespace tf
