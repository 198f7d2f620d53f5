#pragma once
// Plays whole games of a level in the real level scene, headless on the manual clock, with
// the bot (or a fixed list of moves) at the pointer: presses, moves and releases go through
// the engine's input like a player's, nothing calls into the board.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/autoplay/bot.h"
#include "game/autoplay/moves.h"
#include "game/board/level.h"

namespace tf::autoplay {

struct GameSetup {
  int level = 1;                            // a shipped level, unless `levelData` is set
  std::shared_ptr<const Level> levelData;   // a level already read and validated
  uint32_t seed = 0;
  BotKind bot = BotKind::Greedy;
  // The rules' mode, as the player's tile theme sets it (Mahjong: feng tiles never make runs);
  // unset, the data folder's game data decides.
  std::optional<GameMode> mode;
  const std::vector<Move>* moves = nullptr; // replay these instead of asking the bot
  double maxGameSeconds = 900;              // a game still going after this much game time hung
  double fixedDelta = 1.0 / 60.0;
  std::string assetDir;                     // required
  std::string dataDir;                      // a fresh temporary one when empty
  bool dumpBoard = false;
};

struct GameResult {
  int level = 0;
  std::string levelName;
  uint32_t seed = 0;
  std::string bot;       // "greedy", "strong", "casual" or "moves"
  GameMode mode = GameMode::Ravelle;  // the mode the board played by
  bool won = false;
  // Empty for a win; "fullStack" or "stepOut" for a loss by the rules; otherwise why the game
  // did not end: "timeout", "stuck", "moves-exhausted", "bad-move", "no-level".
  std::string failure;
  std::string detail;    // words for the bad cases
  int steps = 0;
  int score = 0;
  int stars = 0;
  int combos = 0;        // moves whose chain made two or more matches
  int maxCombo = 0;
  int boostsMade = 0;
  int boostsFired = 0;
  double gameSeconds = 0;
  double wallMs = 0;
  std::vector<Move> played;
  nlohmann::json board;  // with dumpBoard: the final grid, score, steps and goals

  // Won or lost by the level's own rules.
  bool ended() const { return won || failure == "fullStack" || failure == "stepOut"; }
};

// One engine for many games: each game loads the level scene afresh and seeds the random
// generator with its own seed, so a game depends only on its setup, not on the games before.
// The asset and data directories and the frame delta of the setups are the session's.
class Session {
 public:
  explicit Session(const std::string& assetDir, const std::string& dataDir = {}, double fixedDelta = 1.0 / 60.0);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  GameResult Play(const GameSetup& setup);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One game in a session of its own.
GameResult PlayGame(const GameSetup& setup);

nlohmann::json ResultJson(const GameResult& r);
// The summary of several games of one level and bot, added up game by game so that a long
// run keeps nothing of the games it has reported.
struct SummaryTally {
  nlohmann::json level = nullptr;
  std::string bot;
  int64_t games = 0, wins = 0, ended = 0;
  double stars = 0, steps = 0, score = 0, gameSeconds = 0, wallMs = 0;
  void Add(const GameResult& g);
  nlohmann::json Json() const;
};
nlohmann::json SummaryJson(const std::vector<GameResult>& games);

}  // namespace tf::autoplay
