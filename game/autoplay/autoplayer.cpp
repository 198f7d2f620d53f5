/*
 * Plays the real game without a window: it steps a headless engine frame by frame, queues pointer
 * events for the moves and calls the dialogs' own button methods. A Session owns the engine and
 * can play several games in turn. Game plays a level, Watcher gathers what the event bus reports,
 * and CampaignDriver goes from level to level through the dialogs. Moves wait until the board
 * accepts input, and waits are limited in simulated time, so a stuck board ends in a reported
 * failure. Results leave as plain structs, which the functions at the end turn into JSON.
 */
#include "game/autoplay/autoplayer.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/boot/boot.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "game/app/app.h"
#include "game/autoplay/casual_bot.h"
#include "game/board/board.h"
#include "game/board/board_pieces.h"
#include "game/board/board_events.h"
#include "game/board/level_manager.h"
#include "game/board/mahjong.h"
#include "game/board/prepare_board.h"
#include "game/level_ui/level_dialog.h"
#include "game/level_ui/setting_menu.h"
#include "game/scenes/game_entry.h"
#include "game/board/level_context.h"
#include "game/board/score.h"
#include "game/level_ui/goal.h"
#include "game/level_ui/guide.h"
#include "game/level_ui/level_services.h"
#include "game/meta/health_system.h"
#include "game/persistence/game_data_manager.h"

namespace tf::autoplay {
namespace {

// An empty scene, registered by the Session; loading it between games takes the last level down.
constexpr const char* kIdleScene = "AutoplayIdle";
// Frames the start-up gets to bring the basic scene up.
constexpr int kStartFrames = 30;
// A drop or a tap that has not settled after this long means the board is stuck.
constexpr double kMoveBound = 30.0;

// The data folder of a run given none: one of its own in the temporary folder, named after the
// process, so that a later run removes what a killed one left behind.
class ScratchDir {
 public:
  ~ScratchDir() {
    std::error_code ec;
    // Holds a path only when Make created a folder, so a data folder given by the caller is not
    // removed. The error code keeps the destructor from throwing.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& Make() {
    // Later calls get the same folder back.
    if (!path_.empty()) return path_;
    std::error_code ec;
    std::filesystem::path root = std::filesystem::temp_directory_path(ec);
    if (ec) root = "/tmp";
    SweepStale(root);
    std::string tmpl = (root / (kPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place and creates the folder. When it fails, path_ stays empty
    // and so does the returned string.
    if (mkdtemp(tmpl.data())) path_ = tmpl;
    return path_;
  }

 private:
  static constexpr const char* kPrefix = "tilefall-autoplay-";
  static void SweepStale(const std::filesystem::path& root) {
    std::error_code ec;
    const std::string prefix = kPrefix;
    // The error-code forms do not throw; a folder that cannot be read just ends the sweep, which
    // is not needed for the run itself.
    for (std::filesystem::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      // The text between the prefix and the next dash: "tilefall-autoplay-4321-Ab12Cd" gives
      // "4321".
      std::string pid = name.substr(prefix.size(), name.find('-', prefix.size()) - prefix.size());
      // Nine digits at most keep std::stoi within int, since 999999999 fits and a ten-digit number
      // may not. Folders with another kind of name are left alone.
      if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
      // Signal 0 sends nothing and just tests for the process. Only ESRCH means it is gone; a
      // process of another user gives a different error, and its folder stays.
      if (::kill((pid_t)std::stoi(pid), 0) != 0 && errno == ESRCH) {
        std::error_code rmEc;
        std::filesystem::remove_all(it->path(), rmEc);
      }
    }
  }
  std::string path_;
};

rules::Cell CellOf(const Mahjong* m) {
  rules::Cell c;
  // A null piece gives the default cell.
  if (!m) return c;
  c.type = m->mahjongTypes;
  c.number = m->number;
  c.lockedLevel = m->lockedLevel;
  c.isSpecial = m->isSpecial;
  c.disableDestroy = m->disableDestroy;
  return c;
}

bool GoalCounts(const TargetContent& t, const Mahjong* m) {
  // Collect goals are counted from their own event in OnCollected, so counting them here as well
  // would double them.
  if (!m || t.targetType == TargetType::Collect) return false;
  if (m->mahjongTypes != t.type || m->number != t.number) return false;
  // Gold pieces count for gold goals only, and plain pieces for plain goals only: clearing a gold
  // tile does not advance a plain goal of the same type and number.
  return (t.targetType == TargetType::DestroySpecial) == m->isSpecial;
}

// What the player sees of the game from the bus: steps, chains, the pieces cleared (for the
// score and the goal counts) and the end.
class Watcher : public eng::Lifetime {
 public:
  Board* board = nullptr;
  std::shared_ptr<const Level> level;
  // Runs parallel to level->targets: entry i is the count for target i.
  std::vector<int> goalDone;
  int readyPlays = 0, oneSteps = 0, revives = 0;
  int combos = 0, maxCombo = 0, boostsMade = 0, boostsFired = 0;
  bool ended = false, won = false, winDialog = false;
  std::string failure;
  double endTime = 0;

  // A new attempt of the level that is loaded (its goals were reset by "level-loaded").
  void NewAttempt() {
    readyPlays = oneSteps = revives = 0;
    combos = maxCombo = boostsMade = boostsFired = 0;
    ended = won = winDialog = false;
    failure.clear();
    endTime = 0;
  }
  // The game goes on after a revive.
  void Resume() {
    // The counters are kept, so steps and combos from before the revive stay in the attempt's
    // totals.
    ended = false;
    failure.clear();
  }

  void Listen() {
    // The owner and the "autoplay" tag identify these handlers; Forget has to pass the same pair
    // to remove them.
    auto on = [this](const char* e, std::function<void(EventParam)> f) { EventManager::On(e, this, "autoplay", std::move(f)); };
    on(events::kLevelLoaded, [this](EventParam) {
      if (auto* lm = eng::Object::FindObjectOfType<LevelManager>()) level = lm->currentLevel;
      goalDone.assign(level ? level->targets.size() : 0, 0);
    });
    on(events::kGameReadyPlay, [this](EventParam) { ++readyPlays; });
    on(events::kOneStep, [this](EventParam) { ++oneSteps; });
    on(events::kMakeCombo, [this](EventParam p) {
      ++combos;
      // Keeps the highest value seen. An event without its parameter still counts as a combo but
      // leaves the maximum as it was.
      if (auto* w = p.As<IntParamWrap>()) maxCombo = std::max(maxCombo, w->value);
    });
    on(events::kDestroyMahjongs, [this](EventParam p) { OnDestroyed(p.As<MahjongsWrap>()); });
    on(events::kCollectItems, [this](EventParam p) { OnCollected(p.As<CollectItemWrap>()); });
    on(events::kMakeBooster, [this](EventParam) {
      // Boosts left over at a win fire after the end and are not counted.
      if (!ended) ++boostsFired;
    });
    on(events::kWinDialog, [this](EventParam) { winDialog = true; });
    on(events::kReviveGame, [this](EventParam) { ++revives; });
    on(events::kLevelClear, [this](EventParam) { End(true, ""); });
    on(events::kLevelFailed, [this](EventParam p) {
      auto* w = p.As<FailedWrap>();
      End(false, w ? w->failedType : "failed");
    });
  }
  void Forget() {
    // Must list the same events as Listen. One missed here would leave a handler that points at a
    // Watcher which may no longer exist.
    for (const char* e : {events::kLevelLoaded, events::kGameReadyPlay, events::kOneStep, events::kMakeCombo,
                          events::kDestroyMahjongs, events::kCollectItems, events::kMakeBooster, events::kWinDialog, events::kLevelClear,
                          events::kLevelFailed, events::kReviveGame})
      EventManager::Off(e, this, "autoplay");
  }

  std::vector<GoalLeft> OpenGoals() const {
    std::vector<GoalLeft> out;
    if (!level) return out;
    for (size_t i = 0; i < level->targets.size(); ++i) {
      const TargetContent& t = level->targets[i];
      // A goal of 10 with 7 done has 3 left. Goals that are met are left out, so the bot no longer
      // plans for them.
      int left = t.targetCount - (i < goalDone.size() ? goalDone[i] : 0);
      if (left > 0) out.push_back({t.type, t.number, t.targetType, left});
    }
    return out;
  }

 private:
  void End(bool w, const std::string& why) {
    // The first end counts. Later end events are ignored until Resume, which keeps the outcome,
    // the reason and the time of one and the same end together.
    if (ended) return;
    ended = true;
    won = w;
    failure = why;
    endTime = eng::GameTime().time;
  }
  // The boosts the board makes and the goal counts the bot plans with (the report reads the
  // goal panel's own). A match that leaves a boost reports its landed tile alone first.
  void OnDestroyed(const MahjongsWrap* w) {
    if (!w || ended) return;
    int n = (int)w->mahjongs.size();
    if (n == 1 && board) {
      const Mahjong* m = w->mahjongs[0];
      const Mahjong* there = m ? board->mahjongs.Get(m->row, m->col) : nullptr;
      // The reported tile is no longer the piece on its own square, and a Boost stands there
      // instead: the match has made one.
      if (there && there != m && dynamic_cast<const Boost*>(there)) ++boostsMade;
    }
    for (const Mahjong* m : w->mahjongs) Count(m);
  }
  // As the goal panel counts items: the whole list goes to the first open goal of its kind.
  void OnCollected(const CollectItemWrap* w) {
    if (!w || ended || !level) return;
    struct Kind {
      const char* name;
      MahjongTypes type;
      size_t count;
    };
    // The names are compared with the event's collectType; one that differs in spelling would
    // leave its items uncounted.
    const Kind kinds[] = {{"bubble", MahjongTypes::bubble, w->bubbles ? w->bubbles->size() : 0},
                          {"appleTree", MahjongTypes::appleTree, w->appleTrees ? w->appleTrees->size() : 0},
                          {"ballon", MahjongTypes::balloon, w->balloons ? w->balloons->size() : 0},
                          {"chest", MahjongTypes::chest, w->chests ? w->chests->size() : 0},
                          {"toy", MahjongTypes::toy, w->toys ? w->toys->size() : 0}};
    goalDone.resize(level->targets.size(), 0);
    for (const Kind& k : kinds) {
      if (w->collectType != k.name) continue;
      for (size_t i = 0; i < level->targets.size(); ++i) {
        const TargetContent& t = level->targets[i];
        if (t.targetType != TargetType::Collect || t.type != k.type || goalDone[i] >= t.targetCount) continue;
        // The count may pass the target: 4 of 5 done plus a list of 3 gives 7. OpenGoals then sees
        // a negative rest and treats the goal as met.
        goalDone[i] += (int)k.count;
        break;
      }
    }
  }
  void Count(const Mahjong* m) {
    if (!level) return;
    goalDone.resize(level->targets.size(), 0);
    for (size_t i = 0; i < level->targets.size(); ++i)
      if (GoalCounts(level->targets[i], m)) ++goalDone[i];
  }
};

nlohmann::json CellJson(const rules::Cell& c) {
  // An empty cell becomes JSON null, so the rows of the dump keep their full width.
  if (c.empty()) return nullptr;
  nlohmann::json j{{"kind", KindName(c.type)}, {"number", c.number}, {"lock", c.lockedLevel}, {"gold", c.isSpecial}};
  if (c.type == MahjongTypes::boost) j["boost"] = (int)c.boostType;
  return j;
}

// Plays a level in an engine that is already running. The calls go in the order Attach, Listen,
// Enter, PlayAttempt, Forget, Detach. Listen comes before Enter so that the watcher hears the
// level load and sets up its goals; PlayAttempt may be repeated while the dialogs in between start
// the next attempt.
class Game {
 public:
  explicit Game(const GameSetup& setup) : setup_(setup) {}

  // One game of the setup's level, between two idle scenes.
  void Run(eng::Engine& engine, GameResult& out) {
    const double begin = engine.time().time;
    Attach(engine);
    out_ = &out;
    if (setup_.levelData || ShippedLevelOk()) {
      watcher_.Listen();
      if (Enter(setup_.levelData ? LevelChoice::Data(setup_.levelData) : LevelChoice::Number(setup_.level)))
        PlayAttempt(out);
      watcher_.Forget();
    }
    // Also reached when the level was refused or failed, so the next game starts from the idle
    // scene.
    Detach();
    // Includes the idle frames and the level's build, unlike gameSeconds, which for a finished
    // game runs from the ready board to the end.
    out.simulatedSeconds = engine.time().time - begin;
  }

  // Campaigns drive the pieces themselves: attach, enter the first level, then one attempt
  // after the other while they answer the dialogs in between.
  void Attach(eng::Engine& engine) {
    engine_ = &engine;
    // Whatever the last game left is unloaded before the seed is set.
    engine.scenes().LoadScene(kIdleScene);
    // These frames run before the seed is set, so random numbers drawn while the old scene goes
    // away do not shift the new game's sequence.
    Step();
    Step();
    engine.input().SetTouchCount(0);
    engine.random().Seed(setup_.seed);
  }
  void Detach() {
    engine_->scenes().LoadScene(kIdleScene);
    Step();
    engine_ = nullptr;
  }
  // Needed before Enter when PlayAttempt has not run yet, because Fail writes through out_.
  void Bind(GameResult& out) { out_ = &out; }
  void Listen() { watcher_.Listen(); }
  void Forget() { watcher_.Forget(); }

  // As the home screen starts a level: the level scene alone, over the basic scene.
  bool Enter(LevelChoice choice) {
    // The board takes its mode from the player's game data when it starts.
    if (GameDataManager* data = GameDataManager::IsInited() ? GameDataManager::Instance() : nullptr; data && setup_.mode)
      data->gameData.gameMode = (int)*setup_.mode;
    if (!StartLevel(std::move(choice))) {
      Fail("no-level", "level " + std::to_string(setup_.level) + " cannot be started");
      return false;
    }
    // The scene needs a frame before its board and level manager are looked up.
    Step();
    board_ = eng::Object::FindObjectOfType<Board>();
    lm_ = eng::Object::FindObjectOfType<LevelManager>();
    if (!board_ || !lm_) {
      Fail("stuck", "the level scene has no board");
      return false;
    }
    watcher_.board = board_;
    // A level it cannot load must not send the game to the home screen mid-run.
    lm_->levelUnavailable.Add(&watcher_, [this](int n) {
      // Only noted here: the wait in PlayAttempt ends on it, and a campaign takes it as the end of
      // the shipped levels.
      unavailable_ = true;
      unavailableLevel_ = n;
    });
    Step();
    return true;
  }

  // From the ready dialog's play to the end of the attempt, with the revives the policy takes.
  void PlayAttempt(GameResult& out) {
    out_ = &out;
    watcher_.NewAttempt();
    drops_ = 0;
    nextMove_ = 0;
    tapsWork_ = true;
    haveAfterLastMove_ = false;
    reviveCoins_ = 0;
    // The ready dialog's play button, as the player presses it, once: the board's build that
    // follows takes seconds of frames with no dialog left to look for.
    bool pressed = false;
    auto pressPlay = [&] {
      if (!pressed)
        if (auto* ready = eng::Object::FindObjectOfType<level::ReadyDialog>()) {
          ready->StartGame();
          pressed = true;
        }
      // A level that cannot be loaded never becomes ready, so the flag ends the wait early.
      return watcher_.readyPlays > 0 || unavailable_;
    };
    if (!StepUntil(pressPlay, kMoveBound))
      return Fail("stuck", "the level never became ready");
    if (unavailable_) return Fail("no-level", "level " + std::to_string(unavailableLevel_) + " cannot be played");
    const Level* L = lm_->currentLevel.get();
    out_->levelName = L ? L->name : "";
    // The clock of the game starts with the ready board, so the build counts neither towards the
    // time limit nor in gameSeconds.
    startTime_ = Now();
    // Made once and kept: later attempts of a campaign go on with the same bot instead of starting
    // again from the same seed.
    if (setup_.bot == BotKind::Casual && !casual_) casual_.emplace(setup_.seed);
    for (;;) {
      // On false, Fail has already filled in the result, so the steps below, Finish among them,
      // are skipped.
      if (!PlayOn()) return;
      if (watcher_.won || !TryRevive()) break;
    }
    // Read after the loop because a revive lets the watcher record a later end.
    out_->gameSeconds = watcher_.endTime - startTime_;
    // The last move's own step arrives once its chain has settled.
    StepUntil([&] { return watcher_.oneSteps >= drops_; }, kMoveBound);
    // The boosts left on the board fire at a win and still score.
    if (watcher_.won) StepUntil([&] { return watcher_.winDialog; }, kMoveBound);
    // Goals count what they have seen fly to them.
    if (Goal* goal = eng::Object::FindObjectOfType<Goal>())
      StepUntil([&] { return goal->FlyingItems().empty(); }, kMoveBound);
    Finish();
  }

  // Coins the revives of the last attempt took.
  int reviveCoins() const { return reviveCoins_; }
  bool unavailable() const { return unavailable_; }
  int unavailableLevel() const { return unavailableLevel_; }
  eng::Engine& engine() { return *engine_; }
  LevelManager* levelManager() const { return lm_; }

  void Step() { engine_->Step(); }
  double Now() const { return engine_->time().time; }
  bool StepUntil(const std::function<bool()>& cond, double seconds) {
    // The limit is in simulated seconds. The condition is tested before the time, so one that
    // already holds costs no frame, and one that comes true on the last frame still counts.
    double end = Now() + seconds;
    while (!cond()) {
      if (Now() >= end) return false;
      Step();
    }
    return true;
  }

 private:
  // A missing or broken shipped level would send the scene home; it is refused here instead.
  bool ShippedLevelOk() {
    std::string file = LevelManager::LevelFile(setup_.level);
    if (file.empty()) {
      out_->failure = "no-level";
      out_->detail = "no level " + std::to_string(setup_.level);
      return false;
    }
    LevelParseResult res = LoadLevelFile(file);
    if (!res.ok()) {
      out_->failure = "no-level";
      // Several parse errors are joined into one line with "; " between them.
      for (const auto& e : res.errors) out_->detail += (out_->detail.empty() ? "" : "; ") + e;
      return false;
    }
    return true;
  }

  // Plays moves until the game ends by its rules; false when it could not (already reported).
  bool PlayOn() {
    // Measured from the start of the attempt, so a revive does not give extra time: a start at 12
    // with a limit of 600 stops at 612.
    const double deadline = startTime_ + setup_.maxGameSeconds;
    // A reference to the member, so that after a revive a moves list goes on where it stopped.
    size_t& next = nextMove_;
    while (!watcher_.ended) {
      if (Now() >= deadline) {
        Fail("timeout", "no end after " + std::to_string((int)setup_.maxGameSeconds) + " s of game time");
        return false;
      }
      if (!ReadyForMove()) {
        // A level that unlocks a theme announces it first: autoplay keeps the player's theme.
        if (auto* n = eng::Object::FindObjectOfType<NewThemeDialog>(); n && !n->closing()) n->Hide();
        // The tutorial's pages: its target tapped, or a page without one turned.
        if (auto* g = eng::Object::FindObjectOfType<Guide>()) {
          if (g->clickToSkip) g->GuideBGClick();
          else if (g->targetShown()) g->GuideButtonClick();
        }
        // Waiting takes one frame per pass and returns to the deadline check, so a board that
        // never becomes ready ends as a timeout.
        Step();
        continue;
      }
      Move mv;
      if (setup_.moves) {
        if (next >= setup_.moves->size()) {
          Fail("moves-exhausted", "the game was still going after the last move");
          return false;
        }
        mv = (*setup_.moves)[next++];
      } else {
        mv = casual_ ? casual_->Choose(View(tapsWork_)) : ChooseMove(setup_.bot, View(tapsWork_));
      }
      if (!Valid(mv)) {
        // For a moves list, next has already gone past the move, so the first one is reported as
        // move 1.
        Fail("bad-move", "move " + std::to_string(next) + " '" + FormatMove(mv) + "' does not fit the board");
        return false;
      }
      // Recorded before it is played, so the recording of a stuck game includes the move that
      // stuck.
      out_->played.push_back(mv);
      if (mv.kind == Move::Kind::Drop) {
        if (!DoDrop(mv.col)) {
          Fail("stuck", "a drop into column " + std::to_string(mv.col) + " never settled");
          return false;
        }
      } else {
        // Taken before the tap so that the two grids can be compared: when they are equal, the tap
        // did nothing and the bot is told to stop tapping boosts.
        rules::Grid before = board_->Snapshot();
        if (!DoTap(mv.row, mv.col)) {
          Fail("stuck", "a boost tap never settled");
          return false;
        }
        // A board that does not fire tapped boosts is not tapped again this game.
        if (board_->Snapshot().Format() == before.Format()) tapsWork_ = false;
      }
      // The grid once this move's chain has run out, whatever ended the game (a tap too).
      StepUntil([&] { return !board_->SequenceRunning(); }, kMoveBound);
      // Kept for the board dump: after a win the leftover boosts still fire and would change what
      // a later snapshot shows.
      afterLastMove_ = board_->Snapshot();
      haveAfterLastMove_ = true;
    }
    return true;
  }

  // At the failed or out-of-steps dialog, as the policy says: coins when they cover the
  // price, then (with "always") a rewarded advert when one is ready. True when play goes on.
  bool TryRevive() {
    if (setup_.revive == RevivePolicy::Never) return false;
    const bool stepOut = watcher_.failure == FailedWrap::kStepOut;
    // Only running out of steps or a full stack can be revived; a loss for another reason ends the
    // attempt.
    if (!stepOut && watcher_.failure != FailedWrap::kFullStack) return false;
    level::LevelFailedDialog* failed = nullptr;
    level::LevelStepOutDialog* out = nullptr;
    auto found = [&] {
      failed = stepOut ? nullptr : eng::Object::FindObjectOfType<level::LevelFailedDialog>();
      out = stepOut ? eng::Object::FindObjectOfType<level::LevelStepOutDialog>() : nullptr;
      return failed || out;
    };
    if (!StepUntil(found, kMoveBound)) return false;
    Step();  // the dialog's own start
    // A frame has passed, so the dialog is looked up again rather than used through the earlier
    // pointers.
    if (!found()) return false;
    const int before = watcher_.revives;
    const int coins = App::Instance().CurrencyModel.Coin();
    // Success is read from the revive event, since the calls on the dialogs below do not report
    // it.
    auto revived = [&] { return watcher_.revives > before; };
    const int price = stepOut ? out->coinFee : level::LevelFailedDialog::kReviveCoins;
    if (coins >= price) {
      if (stepOut) out->BuyStep();
      else failed->UseCoin();
      StepUntil(revived, 2.0);
    }
    // Also reached when the coins fell short or paying them did not bring a revive in time.
    if (!revived() && setup_.revive == RevivePolicy::Always && level_services::IsRewardedAdReady()) {
      if (stepOut) out->FreeStep();
      else failed->Revive();
      StepUntil(revived, 60.0);  // an advert takes its time
    }
    if (!revived()) return false;
    // Taken from the balance, so it is what was really spent: 500 before and 400 after add 100. A
    // balance that rose adds 0.
    reviveCoins_ += std::max(0, coins - App::Instance().CurrencyModel.Coin());
    ++out_->revives;
    // Has to come before the wait and the next PlayOn: with ended still set, both would finish at
    // once.
    watcher_.Resume();
    StepUntil([&] { return watcher_.ended || ReadyForMove(); }, kMoveBound);
    return true;
  }

  // The player's move: the board takes input and no tutorial page holds the pointer.
  bool ReadyForMove() const {
    return !board_->gameOver && board_->InputAllowed() && board_->activeMahjong && !board_->IsBoosterMode() &&
           !eng::Object::FindObjectOfType<Guide>();
  }

  bool Valid(const Move& m) const {
    // The column is checked for both kinds of move; the row matters only for a tap, which needs a
    // boost on its square.
    if (m.col < 0 || m.col >= board_->cols()) return false;
    if (m.kind == Move::Kind::Drop) return true;
    Mahjong* p = board_->mahjongs.Get(m.row, m.col);
    return p && p->mahjongTypes == MahjongTypes::boost;
  }

  BotView View(bool tapsWork) const {
    BotView v;
    v.grid = board_->Snapshot();
    // Named pieces, so the bot can tell which pieces a move removes (a bubble under one goes too).
    for (int r = 0; r < v.grid.rows(); ++r)
      for (int c = 0; c < v.grid.cols(); ++c) {
        if (!v.grid.At(r, c).empty()) v.grid.At(r, c).id = v.grid.NewId();
        if (board_->fixItems.Get(r, c)) v.bubbles.push_back({r, c});
      }
    v.hanging = CellOf(board_->activeMahjong.get());
    if (board_->prepareBoard)
      for (Mahjong* q : board_->prepareBoard->tiles()) v.queue.push_back(CellOf(q));
    v.mode = board_->gameMode;
    v.goals = watcher_.OpenGoals();
    // Turned off after a tap that left the board unchanged, so the bot does not choose the same
    // useless tap again and again.
    v.tapBoosts = tapsWork;
    return v;
  }

  eng::Vec2 Screen(int row, int col) const {
    eng::Vec3 w = board_->GetPositionOfBoard(row, col);
    eng::Camera* cam = board_->MainCamera ? board_->MainCamera : eng::Camera::main();
    // Without a camera the world position is used as it is.
    if (!cam) return {w.x, w.y};
    eng::Vec3 s = cam->WorldToScreenPoint(w);
    return {s.x, s.y};
  }

  bool DoDrop(int col) {
    int top = board_->rows() - 1;
    Mahjong* a = board_->activeMahjong.get();
    auto& in = engine_->input();
    // Read before the pointer goes down, so a step that arrives during the three frames below is
    // noticed too.
    int steps = watcher_.oneSteps;
    // Press over the hanging piece, drag to the wanted column, release. Each phase gets a frame of
    // its own, as a player's drag would.
    in.QueuePointer({eng::PointerPhase::Down, Screen(top, a->col)});
    Step();
    in.QueuePointer({eng::PointerPhase::Move, Screen(top, col)});
    Step();
    in.QueuePointer({eng::PointerPhase::Up, Screen(top, col)});
    Step();
    // Counted even when the end cuts the step short; PlayAttempt waits for the step events to
    // catch up with this number, and Finish uses it as a lower bound.
    ++drops_;
    // The end of the game settles a drop too, since its step event may then not come.
    return StepUntil([&] { return watcher_.oneSteps > steps || watcher_.ended; }, kMoveBound);
  }

  bool DoTap(int row, int col) {
    auto& in = engine_->input();
    in.QueuePointer({eng::PointerPhase::Down, Screen(row, col)});
    Step();
    in.QueuePointer({eng::PointerPhase::Up, Screen(row, col)});
    Step();
    // A tap is settled when the board takes input again or the game ends; unlike a drop, it does
    // not wait for a step event.
    return StepUntil([&] { return watcher_.ended || ReadyForMove(); }, kMoveBound);
  }

  void Fail(const std::string& why, const std::string& detail) {
    // Set before Finish, which keeps a reason that is already there and adds the score and counts
    // reached so far.
    out_->failure = why;
    out_->detail = detail;
    out_->gameSeconds = engine_ ? Now() - startTime_ : 0;
    Finish();
  }

  void Finish() {
    if (board_) out_->mode = board_->gameMode;
    // The watcher's outcome is used only when Fail has not given a reason of its own.
    if (out_->failure.empty() && watcher_.ended) {
      out_->won = watcher_.won;
      out_->failure = watcher_.won ? "" : watcher_.failure;
    }
    // The score, stars, steps and goals are the game's own, as its top bar shows them.
    Score* score = eng::Object::FindObjectOfType<Score>();
    Goal* goal = eng::Object::FindObjectOfType<Goal>();
    // Steps played: a bought step back does not undo one.
    const int counted = score ? score->allStep : watcher_.oneSteps;
    // A drop whose step was cut short by the end (a full column) still used a step.
    out_->steps = std::max(counted, watcher_.ended ? drops_ : counted);
    out_->score = score ? score->scoreValue : 0;
    out_->stars = score ? score->GetStar() : 0;
    const Level* L = lm_ ? lm_->currentLevel.get() : nullptr;
    out_->combos = watcher_.combos;
    out_->maxCombo = watcher_.maxCombo;
    out_->boostsMade = watcher_.boostsMade;
    out_->boostsFired = watcher_.boostsFired;
    if (setup_.dumpBoard && board_) {
      // A game that stopped before its first move has no saved grid, so the board is read as it
      // stands.
      rules::Grid g = haveAfterLastMove_ ? afterLastMove_ : board_->Snapshot();
      nlohmann::json rows = nlohmann::json::array();
      for (int r = 0; r < g.rows(); ++r) {
        nlohmann::json row = nlohmann::json::array();
        for (int c = 0; c < g.cols(); ++c) row.push_back(CellJson(g.At(r, c)));
        rows.push_back(std::move(row));
      }
      nlohmann::json goals = nlohmann::json::array();
      if (L)
        for (size_t i = 0; i < L->targets.size(); ++i) {
          const TargetContent& t = L->targets[i];
          // Stays 0 when the goal panel, or its entry for this target, is not there.
          int done = 0;
          if (goal && i < goal->goalItemList.size() && goal->goalItemList[i])
            done = goal->goalItemList[i]->content.finishedNumber;
          // The finished count is capped at the need: 7 collected for a goal of 5 is shown as 5.
          goals.push_back({{"kind", KindName(t.type)},
                           {"number", t.number},
                           {"type", t.targetType == TargetType::Collect ? "collect"
                                    : t.targetType == TargetType::DestroySpecial ? "gold" : "destroy"},
                           {"need", t.targetCount},
                           {"done", std::min(done, t.targetCount)}});
        }
      out_->board = {{"rows", g.rows()}, {"cols", g.cols()}, {"cells", std::move(rows)},
                    {"score", out_->score}, {"steps", out_->steps}, {"goals", std::move(goals)}};
    }
  }

  // Held by reference, so the setup has to outlive the Game.
  const GameSetup& setup_;
  GameResult* out_ = nullptr;
  eng::Engine* engine_ = nullptr;
  Board* board_ = nullptr;
  LevelManager* lm_ = nullptr;
  Watcher watcher_;
  std::optional<CasualBot> casual_;
  double startTime_ = 0;
  int drops_ = 0;
  size_t nextMove_ = 0;
  bool tapsWork_ = true;
  int reviveCoins_ = 0;
  // Not cleared between attempts: once a level cannot be loaded, the campaign stops.
  bool unavailable_ = false;
  int unavailableLevel_ = 0;
  rules::Grid afterLastMove_;
  bool haveAfterLastMove_ = false;
};


// The player between two attempts, for a campaign.
class CampaignDriver {
 public:
  CampaignDriver(eng::Engine& engine, const CampaignSetup& cs, const std::function<void(const CampaignAttempt&)>& onAttempt)
      : engine_(engine), cs_(cs), onAttempt_(onAttempt) {
    // gs_ gets the settings without a level number, because Play takes the level from the player's
    // saved progress.
    gs_.seed = cs.seed;
    gs_.bot = cs.bot;
    gs_.revive = cs.revive;
    gs_.assetDir = cs.assetDir;
    gs_.dataDir = cs.dataDir;
  }

  CampaignResult Run() {
    CampaignResult res;
    if (!App::HasInstance() || !GameDataManager::Instance()) {
      res.stop = "stuck";
      res.detail = "the game did not start";
      return res;
    }
    Game game(gs_);
    game_ = &game;
    game.Attach(engine_);
    // The starting amounts are read before Play takes the first life.
    res.startCoins = Coins();
    res.startCatCoins = CatCoins();
    res.startLives = Lives();
    game.Listen();
    Play(res);
    game.Forget();
    res.coins = Coins();
    res.catCoins = CatCoins();
    res.lives = Lives();
    // Held at 1 or more, as in Play, so a new player's progress still names a real level number.
    res.currentLevel = std::max(1, GameDataManager::Instance()->gameData.highestLevelIndex);
    game.Detach();
    game_ = nullptr;
    return res;
  }

 private:
  static int Coins() { return App::Instance().CurrencyModel.Coin(); }
  static int CatCoins() { return App::Instance().CurrencyModel.CatCoin(); }
  static HealthSystem& Health() { return App::Instance().GetSystem<HealthSystem>(); }
  static int Lives() { return Health().Model().HealthCount(); }
  template <class T> static T* Find() {
    T* t = eng::Object::FindObjectOfType<T>();
    // A dialog that is closing counts as absent, so its buttons are not pressed a second time.
    return t && !t->closing() ? t : nullptr;
  }

  // No life left: the player waits for the next one (the wall clock skips ahead to it).
  double WaitForLife() {
    double waited = 0;
    // Four tries at most, so a life that never comes cannot hold the campaign in an endless loop.
    for (int guard = 0; Lives() <= 0 && guard < 4; ++guard) {
      // The extra second lands just past the refresh: with 30 seconds left, the clock skips 31.
      double s = std::chrono::duration<double>(Health().GetRefreshHealthTimeSpan()).count() + 1;
      engine_.clock().AdvanceSeconds(s);
      waited += s;
      Health().GetRefreshHealthTimeSpan();
      game_->Step();
    }
    // In minutes: 1801 seconds waited give about 30.02.
    return waited / 60;
  }

  void Stop(CampaignResult& res, const std::string& why, const std::string& detail) {
    res.stop = why;
    res.detail = detail;
  }

  void Play(CampaignResult& res) {
    // One life to start, as the home screen's play takes it.
    double waited = WaitForLife();
    // Later attempts are started from the dialogs, so this is the only life taken here directly;
    // livesSpent begins at 1 for it.
    if (!Health().ConsumeHealth(1)) return Stop(res, "stuck", "no life to start with");
    int level = std::max(1, GameDataManager::Instance()->gameData.highestLevelIndex);
    GameResult entered;
    game_->Bind(entered);
    // The level scene is entered once. From then on the dialogs' next and restart buttons move the
    // game on.
    if (!game_->Enter(LevelChoice::Number(level))) return Stop(res, entered.failure, entered.detail);
    int attemptsHere = 0;
    int livesSpent = 1;
    // Leaves normally when enough levels are cleared; the other ways out go through Stop, which
    // records the reason.
    while (res.cleared < cs_.levels) {
      CampaignAttempt a;
      a.attempt = ++attemptsHere;
      a.livesSpent = livesSpent;
      a.waitedMinutes = waited;
      // The wait belongs to the attempt it came before and is cleared so that the next one does
      // not report it again.
      waited = 0;
      a.game.level = game_->levelManager() ? game_->levelManager()->choice.level : level;
      a.game.seed = cs_.seed;
      a.game.bot = BotName(cs_.bot);
      // Taken after the attempt's own life is gone, so livesBack shows just what a win returns: 3
      // before and 4 after give 1.
      const int lives0 = Lives();
      auto t0 = std::chrono::steady_clock::now();
      game_->PlayAttempt(a.game);
      a.coinsSpent = game_->reviveCoins();
      // Checked before ended(), because a level that cannot be loaded also leaves the game
      // unfinished but means there are no more levels.
      if (game_->unavailable()) return Stop(res, "no-more-levels", "no level " + std::to_string(game_->unavailableLevel()));
      if (!a.game.ended()) {
        a.game.wallMs = Ms(t0);
        // Reported before stopping, so the attempt that failed is still in the list.
        Report(res, a);
        return Stop(res, a.game.failure, a.game.detail);
      }
      const char* leave = nullptr;
      if (a.game.won) {
        auto* clear = WaitFor<level::LevelClearDialog>();
        if (!clear) return Stop(res, "stuck", "no level-clear dialog after a win");
        game_->Step();  // its start records the level and gives the life back
        a.livesBack = Lives() - lives0;
        // Read just before the claim, so the difference holds the reward alone and not coins spent
        // on revives.
        const int coins0 = Coins(), cat0 = CatCoins();
        clear->ClaimReward();
        // The balances are compared only after playNextContent is shown, which is taken as the
        // sign that the reward has come.
        if (!game_->StepUntil([&] { return clear->playNextContent && clear->playNextContent->activeSelf(); }, kMoveBound))
          return Stop(res, "stuck", "the clear dialog's reward never came");
        a.coinsEarned = Coins() - coins0;
        a.catCoinsEarned = CatCoins() - cat0;
        ++res.cleared;
        attemptsHere = 0;
        // After the last wanted level leave stays null, so the next level is not opened and no
        // life is taken for it.
        if (res.cleared < cs_.levels) leave = "next";
      } else {
        // With a limit of 3, the third loss on the same level stops the campaign; a win sets the
        // count back to 0.
        if (attemptsHere >= cs_.maxAttemptsPerLevel) {
          a.game.wallMs = Ms(t0);
          Report(res, a);
          return Stop(res, "too-many-attempts", "level " + std::to_string(a.game.level) + " lost " +
                                                    std::to_string(attemptsHere) + " times");
        }
        leave = "restart";
      }
      livesSpent = 0;
      if (leave) {
        // The next attempt's life, waited for when none is left.
        waited = WaitForLife();
        // Lets the new ready dialog be told from the old one, which may still exist. The pointer
        // is only compared, not followed.
        eng::Object* readyBefore = nullptr;
        if (auto* r = eng::Object::FindObjectOfType<level::ReadyDialog>()) readyBefore = r->gameObject();
        if (std::string(leave) == "next") {
          if (auto* clear = Find<level::LevelClearDialog>()) clear->NextLevel();
        } else if (auto* f = Find<level::LevelFailedDialog>()) {
          // A loss shows one of two dialogs, depending on its reason, so both are tried.
          f->Restart();
        } else if (auto* o = Find<level::LevelStepOutDialog>()) {
          o->Restart();
        }
        livesSpent = 1;
        bool moved = game_->StepUntil([&] {
          auto* r = eng::Object::FindObjectOfType<level::ReadyDialog>();
          return (r && r->gameObject() != readyBefore) || game_->unavailable();
        }, kMoveBound);
        if (!moved) {
          // On this path the time includes the full wait for the dialog that did not come.
          a.game.wallMs = Ms(t0);
          Report(res, a);
          return Stop(res, "stuck", std::string("no ready dialog after the ") + leave + " button");
        }
      }
      a.game.wallMs = Ms(t0);
      // Comes before the check for a missing level, so a win on the last shipped level is still
      // reported.
      Report(res, a);
      if (game_->unavailable()) return Stop(res, "no-more-levels", "no level " + std::to_string(game_->unavailableLevel()));
    }
  }

  template <class T> T* WaitFor() {
    T* t = nullptr;
    // The search runs inside the condition, so t holds the dialog of the last frame checked, or
    // null after a timeout.
    game_->StepUntil([&] { return (t = Find<T>()) != nullptr; }, kMoveBound);
    return t;
  }
  static double Ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  void Report(CampaignResult& res, CampaignAttempt& a) {
    a.coins = Coins();
    a.catCoins = CatCoins();
    a.lives = Lives();
    res.gameSeconds += a.game.gameSeconds;
    res.attempts.push_back(a);
    // The callback gets the stored copy and may be empty. The reference lasts only until the next
    // attempt is added, so it must not be kept.
    if (onAttempt_) onAttempt_(res.attempts.back());
  }

  eng::Engine& engine_;
  const CampaignSetup& cs_;
  // A reference to the caller's callback: the driver must not outlive the call that made it.
  const std::function<void(const CampaignAttempt&)>& onAttempt_;
  GameSetup gs_;
  Game* game_ = nullptr;
};

}  // namespace

std::optional<RevivePolicy> RevivePolicyFromName(const std::string& name) {
  if (name == "never") return RevivePolicy::Never;
  if (name == "coins") return RevivePolicy::Coins;
  if (name == "always") return RevivePolicy::Always;
  // An unknown name is left to the caller, which can pick its own fallback. Matching is exact, so
  // "Never" is unknown.
  return std::nullopt;
}

const char* RevivePolicyName(RevivePolicy p) {
  switch (p) {
    case RevivePolicy::Coins: return "coins";
    case RevivePolicy::Always: return "always";
    default: return "never";
  }
}

struct Session::Impl {
  // Declared before the engine and so destroyed after it: the folder goes only when the engine no
  // longer uses it.
  ScratchDir scratch;
  std::unique_ptr<eng::Engine> engine;
};

Session::Session(const std::string& assetDir, const std::string& dataDir, double fixedDelta)
    : impl_(std::make_unique<Impl>()) {
  eng::EngineOptions o;
  o.headless = true;
  // Simulated time moves with the steps and not with the real clock, so a game can run much faster
  // than a player would see it.
  o.manualClock = true;
  o.fixedDelta = fixedDelta;
  o.assetDir = assetDir;
  o.dataDir = dataDir.empty() ? impl_->scratch.Make() : dataDir;
  o.hasSeed = true;
  o.draw = false;
  // Drops handlers an earlier session in this process may have left on the shared bus, before the
  // new game registers its own.
  EventManager::Reset();
  impl_->engine = eng::CreateEngine(o);
  eng::Engine& e = *impl_->engine;
  tf::RegisterGame(e);
  e.scenes().Register(kIdleScene, [](eng::Scene&) {});
  // The game's own start-up: the application model and the basic scene's managers, which
  // read what the data folder holds (the game mode, the switches, the themes).
  tf::StartGame(e, SceneManager::BasicSceneName);
  // Stops at the first frame with the basic scene up, after 30 frames at most. A failed start is
  // only logged here; a campaign refuses to run when the application is not there.
  for (int i = 0; i < kStartFrames && !(App::HasInstance() && App::Instance().SceneManager.BasicSceneLoaded); ++i)
    e.Step();
  if (!App::HasInstance() || !App::Instance().SceneManager.BasicSceneLoaded)
    eng::Log::Error("autoplay: the basic scene did not come up; games run without it");
}

Session::~Session() {
  // The quit is announced while the game and engine still exist; then the game is shut down, the
  // engine destroyed, and the bus emptied last, when nothing is left to use it.
  impl_->engine->NotifyQuit();
  tf::ShutdownGame();
  impl_->engine.reset();
  EventManager::Reset();
}

CampaignResult Session::Campaign(const CampaignSetup& setup, const std::function<void(const CampaignAttempt&)>& onAttempt) {
  auto t0 = std::chrono::steady_clock::now();
  // The time measured around this covers the campaign alone, without the session's start-up.
  CampaignResult r = CampaignDriver(*impl_->engine, setup, onAttempt).Run();
  r.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

CampaignResult RunCampaign(const CampaignSetup& setup, const std::function<void(const CampaignAttempt&)>& onAttempt) {
  Session s(setup.assetDir, setup.dataDir);
  return s.Campaign(setup, onAttempt);
}

nlohmann::json CampaignAttemptJson(const CampaignAttempt& a) {
  // Starts from the single-game fields, so an attempt line can be read like a normal result line
  // with more keys.
  nlohmann::json j = ResultJson(a.game);
  j["attempt"] = a.attempt;
  j["coinsEarned"] = a.coinsEarned;
  j["coinsSpent"] = a.coinsSpent;
  j["catCoinsEarned"] = a.catCoinsEarned;
  j["livesSpent"] = a.livesSpent;
  j["livesBack"] = a.livesBack;
  j["waitedMinutes"] = std::round(a.waitedMinutes * 100) / 100;
  j["coins"] = a.coins;
  j["catCoins"] = a.catCoins;
  j["lives"] = a.lives;
  return j;
}

nlohmann::json CampaignSummaryJson(const CampaignResult& r, const CampaignSetup& setup) {
  int wins = 0, revives = 0;
  for (const auto& a : r.attempts) {
    // A bool adds 0 or 1. Lost attempts are in the list too, so attempts can be higher than wins.
    wins += a.game.won;
    revives += a.game.revives;
  }
  nlohmann::json j{{"summary", true},
                   {"campaign", setup.levels},
                   {"bot", BotName(setup.bot)},
                   {"revive", RevivePolicyName(setup.revive)},
                   {"cleared", r.cleared},
                   {"attempts", (int)r.attempts.size()},
                   {"wins", wins},
                   {"revives", revives},
                   {"currentLevel", r.currentLevel},
                   {"startCoins", r.startCoins},
                   {"coins", r.coins},
                   {"startCatCoins", r.startCatCoins},
                   {"catCoins", r.catCoins},
                   {"startLives", r.startLives},
                   {"lives", r.lives},
                   {"stop", r.stop.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.stop)},
                   {"gameSeconds", std::round(r.gameSeconds * 100) / 100},
                   {"wallMs", std::round(r.wallMs * 10) / 10}};
  if (!r.detail.empty()) j["detail"] = r.detail;
  return j;
}

GameResult PlayGame(const GameSetup& setup) {
  // Starts and ends a whole session for one game. To play many, keep one Session and call Play on
  // it.
  Session s(setup.assetDir, setup.dataDir, setup.fixedDelta);
  return s.Play(setup);
}

GameResult Session::Play(const GameSetup& setup) {
  auto t0 = std::chrono::steady_clock::now();
  GameResult r;
  // 0 marks a level given as data; ResultJson then prints the level's name in place of a number.
  r.level = setup.levelData ? 0 : setup.level;
  r.seed = setup.seed;
  r.bot = setup.moves ? "moves" : BotName(setup.bot);
  // A new Game per play, so the bot's state and the tap setting do not carry over from the one
  // before.
  Game(setup).Run(*impl_->engine, r);
  r.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

nlohmann::json ResultJson(const GameResult& r) {
  // Shipped levels by number, level files by name.
  nlohmann::json j{{"level", r.level > 0 || r.levelName.empty() ? nlohmann::json(r.level) : nlohmann::json(r.levelName)},
                   {"seed", r.seed},
                   {"bot", r.bot},
                   {"won", r.won},
                   {"failure", r.failure.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.failure)},
                   {"steps", r.steps},
                   {"score", r.score},
                   {"stars", r.stars},
                   {"combos", r.combos},
                   {"maxCombo", r.maxCombo},
                   {"boostsMade", r.boostsMade},
                   {"boostsFired", r.boostsFired},
                   {"revives", r.revives},
                   {"gameSeconds", std::round(r.gameSeconds * 1000) / 1000},
                   {"wallMs", std::round(r.wallMs * 10) / 10}};
  // Added only when there is something to say, so readers must not expect the key in every line.
  if (!r.detail.empty()) j["detail"] = r.detail;
  return j;
}

void SummaryTally::Add(const GameResult& g) {
  if (games == 0) {
    // The first game names the level and bot for the whole summary, so a tally should hold games
    // of one level and one bot.
    level = ResultJson(g)["level"];
    bot = g.bot;
  }
  ++games;
  wins += g.won;
  ended += g.ended();
  stars += g.stars;
  steps += g.steps;
  score += g.score;
  gameSeconds += g.gameSeconds;
  wallMs += g.wallMs;
}

nlohmann::json SummaryTally::Json() const {
  // An empty tally divides by 1, so its averages come out as 0 and not as NaN, which JSON cannot
  // hold.
  double n = games == 0 ? 1 : (double)games;
  // Two decimals: 2 wins in 3 games give a rate of 0.67.
  auto r2 = [](double v) { return std::round(v * 100) / 100; };
  // Speedup is simulated time over real time: 120 game seconds in 400 ms give 300. It is 0 when no
  // real time was measured.
  nlohmann::json j{{"summary", true},
                   {"level", level},
                   {"bot", bot},
                   {"games", games},
                   {"wins", wins},
                   {"unfinished", games - ended},
                   {"winRate", r2(wins / n)},
                   {"avgStars", r2(stars / n)},
                   {"avgSteps", r2(steps / n)},
                   {"avgScore", r2(score / n)},
                   {"gameSeconds", r2(gameSeconds)},
                   {"wallMs", r2(wallMs)},
                   {"speedup", wallMs > 0 ? std::round(gameSeconds * 1000 / wallMs) : 0.0}};
  return j;
}

nlohmann::json SummaryJson(const std::vector<GameResult>& games) {
  SummaryTally t;
  for (const GameResult& g : games) t.Add(g);
  return t.Json();
}

}  // namespace tf::autoplay
