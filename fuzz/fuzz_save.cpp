// The level-progress file: any bytes are a record or a refusal (an exception the manager turns
// into "kept aside"), and a record read back from what it writes is the same record.
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_common.h"
#include "game/persistence/game_data_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tf::fuzz::QuietLog();
  tf::GameData g;
  try {
    g = tf::GameDataManager::ParseGameData(std::string((const char*)data, size));
  } catch (const std::exception&) {
    return 0;
  }
  nlohmann::ordered_json j = g;
  if (!(tf::GameDataManager::ParseGameData(j.dump()) == g)) std::abort();
  return 0;
}
