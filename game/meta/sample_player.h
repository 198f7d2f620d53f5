#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf {

// The player a template's sample data asks for, for the gallery and its pictures: under the
// sample's "@player" key, e.g. { "lives": 3, "nextLifeIn": 299, "coins": 1250 }. Counters show
// the real balances and lives (a lives counter refreshes its timer every second), so the
// sample sets the player itself rather than the labels. Keys: "coins", "gems", "catCoins",
// "lives" and "nextLifeIn" (seconds to the next life, 1 to 300; starts the refill clock).
// Values are stored like a real change: use it only over a data directory of its own.
// Returns false with one line in `errors` per unknown key or bad value; the good ones apply.
bool ApplySamplePlayer(const nlohmann::json& player, const std::string& file, std::vector<std::string>& errors);

}  // namespace tf
