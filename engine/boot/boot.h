#pragma once
#include <memory>

#include "engine/core/engine.h"

namespace eng {

// Builds the engine with every service in its frame order: the preference store, resources
// and device first, then sequences and tweens, then the interface, the renderer and audio.
std::unique_ptr<Engine> CreateEngine(const EngineOptions& options);

}  // namespace eng
