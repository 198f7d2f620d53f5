#pragma once
// Plays whole games of a level in the real level scene, headless on the manual clock, with
// the bot (or a fixed list of moves) at the pointer: presses, moves and releases go through
// the engine's input like a player's, nothing calls into the board.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/autoplay/bot.h"
#include "game/autoplay/moves.h"
#include "game/board/level.h"

namespace tf::autoplay {

// What autoplay answers at the failed and out-of-steps dialogs: give up (the game ends there),
// revive for coins when they cover it, or also try the rewarded advert.
enum class RevivePolicy { Never, Coins, Always };
std::optional<RevivePolicy> RevivePolicyFromName(const std::string& name);
const char* RevivePolicyName(RevivePolicy p);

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
  RevivePolicy revive = RevivePolicy::Never;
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
  int revives = 0;       // times the game went on after a failure (coins or an advert)
  double gameSeconds = 0;       // of play: from the ready dialog's play button to the end
  double simulatedSeconds = 0;  // every frame stepped for the game: loading, build, play, win
  double wallMs = 0;
  std::vector<Move> played;
  nlohmann::json board;  // with dumpBoard: the final grid, score, steps and goals

  // Won or lost by the level's own rules.
  bool ended() const { return won || failure == "fullStack" || failure == "stepOut"; }
};

// One engine for many games: each game loads the level scene afresh and seeds the random
// generator with its own seed, so a game depends only on its setup, not on the games before.
// The asset and data directories and the frame delta of the setups are the session's.
struct CampaignSetup;
struct CampaignAttempt;
struct CampaignResult;

class Session {
 public:
  explicit Session(const std::string& assetDir, const std::string& dataDir = {}, double fixedDelta = 1.0 / 60.0);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  GameResult Play(const GameSetup& setup);
  // A campaign in this session's data folder (see RunCampaign).
  CampaignResult Campaign(const CampaignSetup& setup, const std::function<void(const CampaignAttempt&)>& onAttempt = {});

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

// `--autoplay --campaign N`: a player's run through the levels in a row, from the level the
// save says is next (level 1 in a fresh data folder), through the real dialogs: one life to
// start, the clear dialog's claim and next level, the revive policy at a failure, a retry
// (a life) after a loss, waiting out the refill when no life is left. Progress, coins and
// lives are the game's own and stay saved in the data folder.
struct CampaignSetup {
  int levels = 1;              // levels to clear
  int maxAttemptsPerLevel = 30;  // a level still lost after this many tries ends the run
  uint32_t seed = 0;
  BotKind bot = BotKind::Greedy;
  RevivePolicy revive = RevivePolicy::Never;
  std::string assetDir;        // required
  std::string dataDir;         // a fresh temporary one when empty
};

// One attempt of a level: the game's line, what the dialogs paid and took, the balances once
// the attempt's dialog was answered (the life of the next attempt already taken).
struct CampaignAttempt {
  GameResult game;
  int attempt = 1;           // of this level
  int coinsEarned = 0, coinsSpent = 0, catCoinsEarned = 0;
  int livesSpent = 0, livesBack = 0;
  double waitedMinutes = 0;  // wall-clock time skipped waiting for a life
  int coins = 0, catCoins = 0, lives = 0;
};

struct CampaignResult {
  std::vector<CampaignAttempt> attempts;
  int cleared = 0;
  int currentLevel = 0;   // the next level the save leads to
  int startCoins = 0, startCatCoins = 0, startLives = 0;
  int coins = 0, catCoins = 0, lives = 0;
  // Empty when every level asked for was cleared; "no-more-levels" past the last shipped one;
  // otherwise why the run could not go on ("stuck", "timeout", "too-many-attempts", ...).
  std::string stop;
  std::string detail;
  double gameSeconds = 0, wallMs = 0;
  bool ok() const { return stop.empty() || stop == "no-more-levels"; }
};

// Runs the campaign; `onAttempt` (may be empty) hears of each attempt as it ends.
CampaignResult RunCampaign(const CampaignSetup& setup, const std::function<void(const CampaignAttempt&)>& onAttempt = {});
nlohmann::json CampaignAttemptJson(const CampaignAttempt& a);
nlohmann::json CampaignSummaryJson(const CampaignResult& r, const CampaignSetup& setup);

}  // namespace tf::autoplay
