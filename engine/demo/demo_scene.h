#pragma once
#include "engine/core/scene.h"

namespace eng {

// "Demo": the engine's pieces together (tweening sprites, a line, particles, a canvas with
// Latin and CJK text, a button with a sound, a scroll list and fill bars), for people checking
// the engine by eye.
void RegisterDemoScene(SceneManager& scenes);

}  // namespace eng
