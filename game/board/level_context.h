#pragma once
// Which level a level scene plays, and the services it reaches the rest of the game through.
//
// Starting a chosen level (the home screen's play button, a map node, the level dialogs'
// next and restart, a tutorial level) is one call:
//
//   StartLevel(LevelChoice::Number(12));              // shipped level 12
//   StartLevel(LevelChoice::File("/path/level.json")); // a level file
//
// It loads the level scene ("Russion") for that level alone; the scene fills in the running
// game's sounds, vibrations, score poster and safe area (game/scenes/level_scene.h). A test
// or tool that wants other services builds the scene with a LevelContext of its own. Nothing
// about the level is kept anywhere else, so two levels started one after the other share
// nothing but what the player has stored.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "game/core/shared_enums.h"

namespace tf {

struct Level;

// The level scene's name.
inline constexpr const char* kLevelSceneName = "Russion";

struct LevelChoice {
  int level = 1;                            // a shipped level ("Levels/<n>")
  std::string levelFile;                    // a level file instead, when set
  std::shared_ptr<const Level> levelData;   // or a level already read (tools, tests)

  static LevelChoice Number(int n) { return LevelChoice{n, {}, nullptr}; }
  static LevelChoice File(std::string path) { return LevelChoice{0, std::move(path), nullptr}; }
  static LevelChoice Data(std::shared_ptr<const Level> level) { return LevelChoice{0, {}, std::move(level)}; }
  // A shipped level: next-level moves on to the next number; a file or data has no next.
  bool shipped() const { return levelFile.empty() && !levelData; }
};

// The level's sounds and vibrations. Unset ones are silent.
struct LevelFeedback {
  std::function<void()> mahjongFall;        // a falling piece lands
  std::function<void()> destroyMahjong;     // a clear
  std::function<void()> lightVibrate;       // with every clear
  std::function<void()> createBooster;      // a match leaves a boost tile
  std::function<void(BoostType)> boosterEffect;
  std::function<void()> mediumVibrate;      // a boost fires
  std::function<void()> chestBroken;
  std::function<void()> bubblePop;
  std::function<void()> getStar;
  std::function<void()> completeGoal;
  std::function<void()> completeAllGoals;
  std::function<void()> levelComplete;
  std::function<void(int combo)> comboEffect;
  std::function<void()> showFireworksWin, hideFireworksWin;

  static void Play(const std::function<void()>& f) {
    if (f) f();
  }
};

// The game server's POST as the score uses it: a server path, a JSON body and a callback with
// an error flag (true means failure) and the answer.
using ScoreDone = std::function<void(bool isError, const std::string& answer)>;
using ScorePoster = std::function<void(const std::string& path, const std::string& json, ScoreDone done)>;

// The meta-game as the level's dialogs reach it: lives and rewards. Unset ones fail (no life
// taken, nothing given), so a level built without them never reports a success it did not have.
struct LevelEconomy {
  std::function<bool()> takeLife;          // one life, or false (the player told) with none left
  std::function<void()> giveLifeBack;
  std::function<int()> lives;
  // A reward of coins (cat == false) or cat coins, with its animation when asked.
  std::function<void(const std::string& source, bool cat, int count, bool showAnimation)> addReward;
};

struct LevelContext {
  LevelChoice choice;
  LevelFeedback feedback;
  LevelEconomy economy;
  // Empty until the HTTP client exists: a post then fails at once, so nothing ever reads as
  // sent that was not.
  ScorePoster postScore;
  // The screen's safe area in pixels (x, y from the top-left, w, h); the full screen when empty.
  std::function<void(float& x, float& y, float& w, float& h)> safeArea;

  void PostScore(const std::string& path, const std::string& json, ScoreDone done) const;
};

// Carries a level scene's context; the level scene puts it on its "LevelManager" root.
class LevelScope : public eng::Component {
 public:
  LevelContext context;
};

// The context of the level being played: the loaded scene's LevelScope, or an empty one
// (silent, no poster, the full screen) when no level scene is loaded.
const LevelContext& ActiveLevelContext();

// Loads the level scene for `choice` alone; false (logged) when it cannot be loaded.
bool StartLevel(LevelChoice choice);

}  // namespace tf
