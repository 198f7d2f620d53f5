#pragma once
#include <string>

namespace eng {
class Engine;
}

namespace tf {

// Registers the game's scenes and templates with the engine.
void RegisterGame(eng::Engine& engine);
// Starts the start-up flow from the named scene; an empty name starts from a bare scene and
// ends on the loading screen. False (logged) when no scene has that name.
bool StartGame(eng::Engine& engine, const std::string& startScene);

}  // namespace tf
