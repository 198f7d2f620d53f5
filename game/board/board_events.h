#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/core/event_manager.h"

namespace tf {

class Mahjong;
class Bubble;
class AppleTree;
class Balloon;
class Chest;
class Toy;

// The events a level's board, score and goals publish or handle. The interface's and the
// meta-game's own events are named next to their code (level_ui_events.h, meta_events.h).
namespace events {
inline constexpr const char* kLevelLoaded = "level-loaded";
inline constexpr const char* kStartGame = "start-game";
inline constexpr const char* kGameReadyPlay = "game-ready-play";
inline constexpr const char* kOneStep = "one-step";
inline constexpr const char* kDestroyMahjongs = "destroy-mahjongs";
inline constexpr const char* kCollectItems = "collect-items";
inline constexpr const char* kMakeCombo = "make-combo";
inline constexpr const char* kMakeBooster = "make-booster";
inline constexpr const char* kLevelFailed = "level-failed";
inline constexpr const char* kReviveGame = "revive-game";
inline constexpr const char* kRecoverStep = "recover-step";
inline constexpr const char* kLevelClear = "level-clear";
inline constexpr const char* kCollectStar = "collect-star";
inline constexpr const char* kWinDialog = "win-dialog";
inline constexpr const char* kNextLevel = "next-level";
inline constexpr const char* kRestartLevel = "restart-level";
inline constexpr const char* kPauseGame = "pause-game";
inline constexpr const char* kResumeGame = "resume-game";
inline constexpr const char* kHintShowChange = "hint-show-change";
inline constexpr const char* kThemeChanged = "theme-changed";
inline constexpr const char* kBgThemeChanged = "bg-theme-changed";
}  // namespace events

// Argument records, made by the emitter for one emission.
struct MahjongsWrap {
  std::vector<Mahjong*> mahjongs;
};

struct FailedWrap {
  static constexpr const char* kFullStack = "fullStack";
  static constexpr const char* kStepOut = "stepOut";
  std::string failedType;
};

// Exactly one list is set; collectType names it ("ballon" is the balloons' name on the bus).
struct CollectItemWrap {
  std::optional<std::vector<Bubble*>> bubbles;
  std::optional<std::vector<AppleTree*>> appleTrees;
  std::optional<std::vector<Balloon*>> balloons;
  std::optional<std::vector<Chest*>> chests;
  std::optional<std::vector<Toy*>> toys;
  std::string collectType;

  static CollectItemWrap Bubbles(std::vector<Bubble*> v) { CollectItemWrap w; w.bubbles = std::move(v); w.collectType = "bubble"; return w; }
  static CollectItemWrap AppleTrees(std::vector<AppleTree*> v) { CollectItemWrap w; w.appleTrees = std::move(v); w.collectType = "appleTree"; return w; }
  static CollectItemWrap Balloons(std::vector<Balloon*> v) { CollectItemWrap w; w.balloons = std::move(v); w.collectType = "ballon"; return w; }
  static CollectItemWrap Chests(std::vector<Chest*> v) { CollectItemWrap w; w.chests = std::move(v); w.collectType = "chest"; return w; }
  static CollectItemWrap Toys(std::vector<Toy*> v) { CollectItemWrap w; w.toys = std::move(v); w.collectType = "toy"; return w; }
};

struct IntParamWrap {
  int value = 0;
};

}  // namespace tf
