// Level files: the parser and the rules must refuse any input with errors, never crash, and
// what they accept must survive the writer unchanged.
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_common.h"
#include "game/board/level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tf::fuzz::QuietLog();
  auto res = tf::ParseLevelText(std::string((const char*)data, size), "fuzz.json");
  if (!res.ok()) {
    if (res.errors.empty()) std::abort();  // a refusal must say why
    return 0;
  }
  auto back = tf::ParseLevel(tf::LevelToJson(*res.level), "round-trip");
  if (!back.ok() || back.level->mahjongs != res.level->mahjongs || back.level->fixLayer != res.level->fixLayer ||
      back.level->starScores != res.level->starScores || back.level->stepLimit != res.level->stepLimit)
    std::abort();
  return 0;
}
