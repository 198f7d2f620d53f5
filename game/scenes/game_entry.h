#pragma once
#include <any>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace tf {

class SystemGroup;

// Registers the nine game systems in their fixed order; App calls it when it is built.
void InstallGameSystems(SystemGroup& group);
// Registers the game's scenes and templates with the engine, tells App how to register its
// systems, and installs the outside services (Platform) for this run unless some are
// installed already.
void RegisterGame(eng::Engine& engine);
// Starts the start-up flow from the named scene; an empty name starts from a bare scene and
// ends on the loading screen. False (logged) when no scene has that name. The argument goes
// to the start scene's builder (for the level scene: the LevelChoice to play).
bool StartGame(eng::Engine& engine, const std::string& startScene, std::any argument = {});
// Every scene the game can start in carries a starter (call this from its builder), so a start
// from any of them runs the whole flow. The basic scene has none: it is what the starter loads.
void AddAppStarter();
// The pictures a level start shows first (the background theme, the tile and bar atlases, the
// ready dialog) in the themes of the save file at `savePath`, read without changing it; theme 1
// when there is none or it cannot be read (the save's own reader says why later).
std::vector<std::string> LevelStartPictures(const std::string& savePath);
// Has the engine's resources decode those pictures ahead (a window start calls it before the
// window opens, through EngineOptions::beforeWindow).
void PrefetchLevelStart(eng::Engine& engine);
// Forgets App and the cached configuration assets, so that a new engine (a restart in a test,
// over the same data directory) starts from what is stored. Call before the engine goes.
void ShutdownGame();

}  // namespace tf
