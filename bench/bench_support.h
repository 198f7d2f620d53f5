#pragma once
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "game/build_paths.h"

namespace bench {

// A fresh directory under /tmp for one benchmark, removed with everything in it afterwards.
// Stops the program when none can be made rather than fall back to a shared folder.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    char tmpl[] = "/tmp/tilefall-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
      std::perror("tilefall bench: mkdtemp");
      std::exit(1);
    }
    path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

// A headless engine on the manual clock over a scratch data directory and the build's content.
inline eng::EngineOptions HeadlessOptions(const ScratchDir& dir, uint32_t seed = 1) {
  eng::EngineOptions o;
  o.headless = true;
  o.manualClock = true;
  o.dataDir = dir.path;
  o.assetDir = tf::build::AssetDir();
  o.seed = seed;
  o.hasSeed = true;
  return o;
}

}  // namespace bench
