// Moves files: any bytes are moves or an error naming the line, and written moves read back.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_common.h"
#include "game/autoplay/moves.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tf::fuzz::QuietLog();
  auto res = tf::autoplay::ParseMoves(std::string((const char*)data, size), "fuzz.moves");
  if (!res.ok()) return 0;
  std::string text;
  for (auto& m : res.moves) text += tf::autoplay::FormatMove(m) + "\n";
  auto back = tf::autoplay::ParseMoves(text, "round-trip");
  if (!back.ok() || back.moves != res.moves) std::abort();
  return 0;
}
