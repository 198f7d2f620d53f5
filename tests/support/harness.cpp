/*
 * Boots and drives the engine for tests, and gives them temporary folders and altered asset trees.
 * A harness picks its data directory, boots the engine with the outside services and the game on
 * it, and then moves time only when a step is asked for. Scene loads, taps, drags and waits all
 * come down to stepping single frames. Around the whole run, a global environment redirects
 * temporary files and reports leftovers.
 */
#include "support/harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "engine/boot/boot.h"
#include "game/scenes/game_entry.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace tf::test {

namespace {

// Every test run gets a temporary folder of its own as $TMPDIR; a folder a test leaves in it
// fails the run (by name) and goes with it, so leaks are seen and never pile up in /tmp.
class TempRoot : public ::testing::Environment {
 public:
  void SetUp() override {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    // Made while TMPDIR still has its old value, so the root sits in the usual place. If that
    // fails, TMPDIR is left alone and TearDown has nothing to undo.
    root_ = MakeTempDir("tilefall-tests");
    if (root_.empty()) return;
    // As open as /tmp itself: some tests run a part as another user.
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::all | std::filesystem::perms::sticky_bit, ec);
    ::setenv("TMPDIR", root_.c_str(), 1);
  }
  void TearDown() override {
    if (root_.empty()) return;
    std::string left;
    std::error_code ec;
    // The names must be gathered before the folder is removed below.
    for (const auto& e : std::filesystem::directory_iterator(root_, ec)) left += " " + e.path().filename().string();
    if (!left.empty()) ADD_FAILURE() << "the tests left temporary files behind:" << left;
    std::filesystem::remove_all(root_, ec);
    if (old_.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", old_.c_str(), 1);
  }

 private:
  std::string root_, old_;
};

// Registered during static initialisation, before the tests run. GoogleTest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const tempRoot = ::testing::AddGlobalTestEnvironment(new TempRoot);

}  // namespace

TempDir::TempDir() : path_(MakeTempDir("tilefall-test")) {
  if (path_.empty()) throw std::runtime_error("mkdtemp failed");
}

TempDir::~TempDir() {
  // The error code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

AssetsWith::AssetsWith(const Files& files) {
  namespace fs = std::filesystem;
  const fs::path from = TILEFALL_TEST_ASSET_DIR, to = dir_.path();
  std::set<fs::path> opened;  // top folders made real, with links to what they hold
  // With {"Levels/3.json", "garbage"}, Levels becomes a real folder whose entries are linked one
  // by one, while every other top entry is a single link.
  for (const auto& [rel, text] : files)
    if (fs::path(rel).has_parent_path()) opened.insert(*fs::path(rel).begin());
  auto link = [](const fs::path& target, const fs::path& at) {
    if (fs::is_directory(target)) fs::create_directory_symlink(target, at);
    else fs::create_symlink(target, at);
  };
  for (const auto& e : fs::directory_iterator(from)) {
    const fs::path name = e.path().filename();
    if (!opened.count(name)) {
      link(e.path(), to / name);
      continue;
    }
    fs::create_directory(to / name);
    for (const auto& inner : fs::directory_iterator(e.path())) link(inner.path(), to / name / inner.path().filename());
  }
  for (const auto& [rel, text] : files) {
    // Remove the link first: writing through it would overwrite the build's own file.
    fs::remove(to / rel);
    std::ofstream(to / rel) << text;
  }
}

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
  if (options_.dataDir.empty()) {
    temp_ = std::make_unique<TempDir>();
    dataDir_ = temp_->path();
  } else {
    dataDir_ = options_.dataDir;
  }
  Boot();
}

Harness::~Harness() {
  // The order matters: the quit is announced while the game is still there, then the game shuts
  // down, and the engine goes last. The temporary data directory is a member, so it outlasts all
  // three.
  if (engine_) engine_->NotifyQuit();
  tf::ShutdownGame();
  engine_.reset();
}

void Harness::Boot() {
  eng::EngineOptions o;
  o.headless = true;
  o.manualClock = true;
  o.fixedDelta = options_.fixedDelta;
  o.dataDir = dataDir_;
  o.assetDir = options_.assetDir.empty() ? std::string(TILEFALL_TEST_ASSET_DIR) : options_.assetDir;
  o.seed = options_.seed;
  o.hasSeed = true;
  o.windowWidth = options_.windowWidth;
  o.windowHeight = options_.windowHeight;
  engine_ = eng::CreateEngine(o);
  // Stored in the options, so a restart installs the same fakes with their settings and records.
  if (!options_.platform) options_.platform = std::make_shared<FakePlatform>();
  // Must come before RegisterGame, since the game keeps the services it finds installed.
  options_.platform->Install(*engine_);
  tf::RegisterGame(*engine_);
  if (options_.setup) options_.setup(*engine_);
}

// References taken from engine() before this call are dead afterwards. The setup callback runs
// again on the new engine.
void Harness::Restart() {
  engine_->NotifyQuit();
  tf::ShutdownGame();
  engine_.reset();
  Boot();
}

void Harness::LoadScene(const std::string& name, std::any argument) {
  if (!engine_->scenes().LoadScene(name, eng::LoadSceneMode::Single, std::move(argument)))
    throw std::runtime_error("no scene " + name);
  Step();
}

void Harness::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Step();
}

void Harness::StepSeconds(double seconds) {
  // The tiny allowance stops rounding in the summed frame times from costing an extra frame: 0.05
  // s at 1/60 is 3 frames, not 4. The guard ends the loop if game time stands still.
  double end = engine_->time().time + seconds - 1e-9;
  int guard = 0;
  while (engine_->time().time < end && guard++ < 10'000'000) engine_->Step();
}

bool Harness::StepUntil(const std::function<bool()>& cond, double maxGameSeconds) {
  double end = engine_->time().time + maxGameSeconds;
  // Unscaled bound too, in case game time is scaled to zero.
  double unscaledEnd = engine_->time().unscaledTime + maxGameSeconds * 10 + 1;
  // The condition is tested before the time limits, so one that already holds costs no frame and
  // one met on the last frame still counts.
  while (!cond()) {
    if (engine_->time().time >= end || engine_->time().unscaledTime >= unscaledEnd) return false;
    engine_->Step();
  }
  return true;
}

void Harness::PointerDown(eng::Vec2 s) { engine_->input().QueuePointer({eng::PointerPhase::Down, s}); }
void Harness::PointerMove(eng::Vec2 s) { engine_->input().QueuePointer({eng::PointerPhase::Move, s}); }
void Harness::PointerUp(eng::Vec2 s) { engine_->input().QueuePointer({eng::PointerPhase::Up, s}); }

void Harness::Tap(eng::Vec2 s) {
  PointerDown(s);
  // The frame in between lets the game see the press before the release arrives.
  Step();
  PointerUp(s);
  Step();
}

void Harness::Drag(eng::Vec2 from, eng::Vec2 to, int steps) {
  PointerDown(from);
  Step();
  for (int i = 1; i <= steps; ++i) {
    // With 5 steps t runs 0.2, 0.4 and so on to 1, so the last move lands exactly on the target
    // before the release.
    float t = (float)i / steps;
    PointerMove(from + (to - from) * t);
    Step();
  }
  PointerUp(to);
  Step();
}

}  // namespace tf::test
