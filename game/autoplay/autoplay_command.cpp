/*
 * Runs the autoplay command and turns its outcome into JSON lines and an exit status. A positive
 * campaign count goes to the campaign runner; otherwise the level and moves files are checked
 * first, so bad input ends the command before a session is started. One session then plays the
 * runs in turn, and a tally of them gives the summary line.
 */
#include "game/autoplay/autoplay_command.h"

#include <filesystem>
#include <optional>

#include "game/autoplay/autoplayer.h"
#include "game/board/level_manager.h"

namespace tf::autoplay {

namespace {

int RunCampaignCommand(const LaunchOptions& o, const std::string& assetDir, std::FILE* out, std::FILE* err) {
  CampaignSetup setup;
  setup.levels = o.campaign;
  setup.seed = o.engine.seed;
  // A name that is not known falls back to the greedy bot here, and to no revives below, instead
  // of ending the run.
  setup.bot = BotFromName(o.bot).value_or(BotKind::Greedy);
  setup.revive = RevivePolicyFromName(o.revive).value_or(RevivePolicy::Never);
  setup.assetDir = assetDir;
  setup.dataDir = o.engine.dataDir;
  CampaignResult r = RunCampaign(setup, [out](const CampaignAttempt& a) {
    std::fprintf(out, "%s\n", CampaignAttemptJson(a).dump().c_str());
    // Flushed per attempt, so a reader of a pipe or file can follow a long campaign.
    std::fflush(out);
  });
  std::fprintf(out, "%s\n", CampaignSummaryJson(r, setup).dump().c_str());
  if (r.stop == "no-more-levels")
    std::fprintf(err, "tilefall: the campaign reached the last shipped level after %d of %d levels\n", r.cleared,
                 setup.levels);
  else if (!r.ok())
    std::fprintf(err, "tilefall: the campaign stopped after %d of %d levels: %s: %s\n", r.cleared, setup.levels,
                 r.stop.c_str(), r.detail.c_str());
  return r.ok() ? 0 : 1;
}

}  // namespace

int RunAutoplayCommand(const LaunchOptions& o, const std::string& assetDir, std::FILE* out, std::FILE* err) {
  if (o.campaign > 0) return RunCampaignCommand(o, assetDir, out, err);
  GameSetup setup;
  setup.revive = RevivePolicyFromName(o.revive).value_or(RevivePolicy::Never);
  setup.assetDir = assetDir;
  setup.dataDir = o.engine.dataDir;
  setup.level = o.level;
  setup.dumpBoard = o.dumpBoard;
  setup.bot = BotFromName(o.bot).value_or(BotKind::Greedy);

  if (!o.levelFile.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(o.levelFile, ec)) {
      std::fprintf(err, "tilefall: %s: not a readable level file\n", o.levelFile.c_str());
      return 2;
    }
    // Shipped levels are a few kilobytes; a huge file is not a level and is not read whole.
    constexpr std::uintmax_t kMaxLevelBytes = 8u << 20;
    auto size = std::filesystem::file_size(o.levelFile, ec);
    // The limit is 8 << 20, or 8388608 bytes; a file of exactly that size still passes. A failed
    // size query ends here too.
    if (ec || size > kMaxLevelBytes) {
      std::fprintf(err, "tilefall: %s: too large for a level file\n", o.levelFile.c_str());
      return 2;
    }
    LevelParseResult res = LoadLevelFile(o.levelFile);
    if (!res.ok()) {
      for (const auto& e : res.errors) std::fprintf(err, "tilefall: %s\n", e.c_str());
      if (res.errors.empty()) std::fprintf(err, "tilefall: %s: not a valid level\n", o.levelFile.c_str());
      return 2;
    }
    // Shared and const, so the runs use one parsed level instead of reading the file again.
    setup.levelData = std::make_shared<const Level>(std::move(*res.level));
  }

  MovesParse moves;
  if (!o.movesFile.empty()) {
    moves = LoadMovesFile(o.movesFile);
    if (!moves.ok()) {
      std::fprintf(err, "tilefall: %s\n", moves.error.c_str());
      return 2;
    }
    // Points into the local moves, which lives until the function returns and so outlasts the
    // games.
    setup.moves = &moves.moves;
  }

  SummaryTally tally;
  int rc = 0;
  Session session(assetDir, o.engine.dataDir);
  for (int i = 0; i < o.runs; ++i) {
    // A base seed of 7 with three runs plays seeds 7, 8 and 9, so one game can be repeated alone
    // from its own seed.
    setup.seed = o.engine.seed + (uint32_t)i;
    GameResult r = session.Play(setup);
    // A level that cannot be started would fail the same way on the next run, so the command stops
    // without a result line or a summary.
    if (r.failure == "no-level") {
      std::fprintf(err, "tilefall: %s\n", r.detail.c_str());
      return 2;
    }
    std::fprintf(out, "%s\n", ResultJson(r).dump().c_str());
    if (o.dumpBoard) std::fprintf(out, "%s\n", nlohmann::json{{"board", r.board}}.dump().c_str());
    std::fflush(out);
    if (!r.ended()) {
      std::fprintf(err, "tilefall: game %d (seed %u) did not end: %s: %s\n", i + 1, r.seed, r.failure.c_str(),
                   r.detail.c_str());
      rc = 1;
    }
    if (!o.recordFile.empty()) {
      std::string e;
      if (!SaveMovesFile(o.recordFile, r.played, e)) {
        std::fprintf(err, "tilefall: %s\n", e.c_str());
        rc = rc ? rc : 1;
      }
    }
    tally.Add(r);
  }
  std::fprintf(out, "%s\n", tally.Json().dump().c_str());
  return rc;
}

}  // namespace tf::autoplay
