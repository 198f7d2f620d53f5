#pragma once
#include "engine/core/scene.h"

namespace tf {

// "Tiles": every tile face, back, gold frame, lock, number hint, item and boost picture of
// every theme. "Backgrounds": each background theme put together as the level shows it.
void RegisterBoardGalleryScenes(eng::SceneManager& scenes);

}  // namespace tf
