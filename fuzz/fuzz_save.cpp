// The level-progress file: any bytes are a record or a refusal (an exception the manager turns
// into "kept aside"), and a record read back from what it writes is the same record.
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "fuzz/fuzz_common.h"
#include "game/persistence/game_data_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tf::fuzz::QuietLog();
  // A new record takes its times from the engine's clock; without one every input would be
  // refused before the parser ran.
  static eng::Engine engine{eng::EngineOptions{}};
  tf::GameData g;
  try {
    g = tf::GameDataManager::ParseGameData(std::string((const char*)data, size));
  } catch (const nlohmann::json::exception&) {
    return 0;  // not JSON, or a value of the wrong kind
  } catch (const std::runtime_error&) {
    return 0;  // a field the reader refuses
  }  // anything else is a fault and stops the fuzzer
  nlohmann::ordered_json j = g;
  if (!(tf::GameDataManager::ParseGameData(j.dump()) == g)) std::abort();
  return 0;
}
