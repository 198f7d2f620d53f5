/*
 * Applies a JSON object of sample balances, lives and refill time to the running app through the
 * same setters the game uses. Each key is checked and applied by itself, so a bad one adds an
 * error line and the others still take effect; nothing is rolled back.
 */
#include "game/meta/sample_player.h"

#include "engine/core/engine.h"
#include "game/app/app.h"
#include "game/meta/health_system.h"
#include "game/persistence/player_data_storage.h"

namespace tf {

bool ApplySamplePlayer(const nlohmann::json& player, const std::string& file, std::vector<std::string>& errors) {
  // The list may already hold errors from earlier calls, so success means that none were added
  // since this point.
  const size_t before = errors.size();
  const std::string where = file + ": @player: ";
  if (!player.is_object()) {
    errors.push_back(where + "wants an object such as { \"lives\": 3 }");
    return false;
  }
  App& app = App::Instance();
  // nlohmann::json walks its keys in sorted order, so "lives" is set before "nextLifeIn" however
  // the sample lists them.
  for (auto& [key, v] : player.items()) {
    if (!v.is_number_integer()) {
      errors.push_back(where + key + " wants a whole number");
      continue;
    }
    const int n = v.get<int>();
    if (key == "coins") {
      app.CurrencyModel.SetCoin(n);
    } else if (key == "gems") {
      app.CurrencyModel.SetGem(n);
    } else if (key == "catCoins") {
      app.CurrencyModel.SetCatCoin(n);
    } else if (key == "lives") {
      if (n < 0) errors.push_back(where + "lives cannot be negative");
      else app.GetSystem<HealthSystem>().Model().SetHealthCount(n);
    } else if (key == "nextLifeIn") {
      if (n < 1 || n > HealthSystem::HealthRefreshInterval) {
        errors.push_back(where + "nextLifeIn is 1 to " + std::to_string(HealthSystem::HealthRefreshInterval) + " seconds");
        continue;
      }
      // The refill clock as if the last interval began (300 - n) seconds ago; the clock keeps
      // whole seconds, so rounded up, for the timer to show n now rather than n - 1.
      const eng::WallClock& clock = eng::Engine::Get().clock();
      // With n = 299 and the clock at 10400 ms, began is 9400 and rounds up to 10000, leaving
      // 299.6 s, shown as 299. Rounding down to 9000 would leave 298.6.
      const int64_t began = clock.UnixMillis() - (HealthSystem::HealthRefreshInterval - n) * 1000;
      SimulaterDataStorage::SetLastHealthRefreshTime(clock.ToLocal((began + 999) / 1000 * 1000));
    } else {
      errors.push_back(where + "unknown key '" + key + "' (coins, gems, catCoins, lives, nextLifeIn)");
    }
  }
  return errors.size() == before;
}

}  // namespace tf
