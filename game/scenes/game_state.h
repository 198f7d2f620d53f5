#pragma once
#include <nlohmann/json.hpp>

namespace tf {

// What a player could read off the screen, as JSON: the loaded scenes, the level and its steps, the
// stored progress, and where the hanging tile and the columns are on the screen (in the
// pointer's coordinates, origin top left) so that a driver outside the game can drag a tile.
// The browser build exports it to the page; tests read it too.
nlohmann::json GameStateJson();

}  // namespace tf
