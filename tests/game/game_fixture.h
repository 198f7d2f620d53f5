/*
 * Supports tests that run the game against real files, with byte-exact file helpers, a collector
 * of log messages and a fixture that owns the engine. SetUp makes the two directories once and
 * Boot builds an engine on them, so a Shutdown followed by Boot keeps what is on disk. Each Boot
 * replaces the engine, so a pointer or reference taken from the old one must not be used after a
 * Restart.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/boot/boot.h"
#include "engine/core/engine.h"
#include "game/app/app.h"
#include "game/app/game_config.h"
#include "game/core/ldebug.h"
#include "game/scenes/game_entry.h"
#include "support/temp_dir.h"

namespace tftest {

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, so the file is flushed and closed when this statement ends and can
  // be read straight after.
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, just as an empty file does.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Log lines of at least a level, while alive.
struct LogLines {
  std::vector<std::string> lines;
  int id;
  explicit LogLines(eng::LogLevel min = eng::LogLevel::Warning) {
    // The listener captures this object's address, so it has to be removed before the object goes;
    // the destructor does that through id.
    id = eng::Log::AddListener([this, min](eng::LogLevel l, const std::string& m) {
      if (l >= min) lines.push_back(m);
    });
  }
  ~LogLines() { eng::Log::RemoveListener(id); }
  // Counts lines, not occurrences: a line that holds the needle twice adds one.
  int Count(const std::string& needle) const {
    int n = 0;
    for (auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }
};

// A headless engine with the manual clock over a fresh data directory and an empty asset root.
// Restart() is a new process state over the same data directory.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = tf::test::MakeTempDir("tilefall-game");
    assetDir = tf::test::MakeTempDir("tilefall-game");
    ASSERT_FALSE(dataDir.empty());
    ASSERT_FALSE(assetDir.empty());
    Boot();
  }
  void TearDown() override {
    // The engine goes before the directories it was given. The error_code overloads keep a failed
    // removal from throwing out of the teardown.
    Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    std::filesystem::remove_all(assetDir, ec);
  }
  void Boot() {
    eng::EngineOptions o;
    o.headless = true;
    o.manualClock = true;
    o.dataDir = dataDir;
    o.assetDir = assetDir;
    engine = eng::CreateEngine(o);
    // 2026-03-14 09:26:53.589 UTC, in a zone without daylight saving.
    engine->clock().SetUtcOffsetOverride(60);
    // The clock is fixed before the game registers, so a time read during registration is already
    // the fixed one.
    engine->clock().SetFixed(1773480413589);
    tf::RegisterGame(*engine);
  }
  void Shutdown() {
    // The game shuts down while its engine still exists; only then is the engine destroyed.
    tf::ShutdownGame();
    engine.reset();
  }
  void Restart() {
    Shutdown();
    Boot();
  }
  void Frames(int n) { engine->RunFrames(n); }
  std::string Asset(const std::string& rel) const { return assetDir + "/" + rel; }
  std::string Data(const std::string& rel) const { return dataDir + "/" + rel; }

  std::string dataDir, assetDir;
  std::unique_ptr<eng::Engine> engine;
};

}  // namespace tftest
