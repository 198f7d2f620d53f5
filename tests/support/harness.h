#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "support/fakes/fake_platform.h"

namespace tf::test {

// A fresh temporary directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The build's assets seen through links, with some files of its own in their place:
// {"Levels/3.json", "garbage"} makes that file that text (at most one folder deep). Nothing of
// the build's folder is changed.
class AssetsWith {
 public:
  using Files = std::vector<std::pair<std::string, std::string>>;  // path under the assets, text
  explicit AssetsWith(const Files& files);
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

struct HarnessOptions {
  double fixedDelta = 1.0 / 60.0;
  uint32_t seed = 1234;
  std::string assetDir;  // the build's asset folder when empty
  std::string dataDir;   // a fresh temporary one when empty
  int windowWidth = 540, windowHeight = 960;
  // The outside services the game gets; fresh fakes when null (tests never reach the desktop's).
  std::shared_ptr<FakePlatform> platform;
  // Called after the engine is made and before anything runs (register game scenes here).
  std::function<void(eng::Engine&)> setup;
};

// Boots the engine headless with the manual clock in a fresh data directory and drives it:
// scenes, frames, game time and pointer input.
class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  ~Harness();

  eng::Engine& engine() { return *engine_; }
  // The fakes installed as the outside services, to script them and read what they were asked.
  FakePlatform& fakes() { return *options_.platform; }
  const std::string& dataDir() const { return dataDir_; }

  // Queues the load and steps one frame, so the scene is there on return.
  void LoadScene(const std::string& name, std::any argument = {});
  void Step(int frames = 1);
  // Steps until at least `seconds` of game time have passed.
  void StepSeconds(double seconds);
  // Steps until cond() holds; false when `maxGameSeconds` of game time pass first.
  bool StepUntil(const std::function<bool()>& cond, double maxGameSeconds = 10.0);

  // Pointer input at screen pixels (origin top-left); each call takes effect next frame.
  void PointerDown(eng::Vec2 screen);
  void PointerMove(eng::Vec2 screen);
  void PointerUp(eng::Vec2 screen);
  // Down, a frame, up, a frame.
  void Tap(eng::Vec2 screen);
  // Down at `from`, `steps` moves towards `to` a frame apart, up at `to`.
  void Drag(eng::Vec2 from, eng::Vec2 to, int steps = 5);

  // Tears the engine down (as a quit) and boots a new one over the same data directory.
  void Restart();

 private:
  void Boot();
  HarnessOptions options_;
  std::unique_ptr<TempDir> temp_;
  std::string dataDir_;
  std::unique_ptr<eng::Engine> engine_;
};

}  // namespace tf::test
