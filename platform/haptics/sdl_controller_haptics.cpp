/*
 * Gives vibrations through the rumble of a game controller, using SDL's controller subsystem. Init
 * starts the subsystem and looks for a controller; Play looks again when the held one is gone, so
 * it needs a successful subsystem start but not a controller present at that time.
 */
#include "platform/haptics/sdl_controller_haptics.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace tf {

SdlControllerHaptics::~SdlControllerHaptics() { Release(); }

bool SdlControllerHaptics::Init() {
  // SDL counts subsystem starts, so the flag keeps a repeated Init from adding one that Release
  // would not undo.
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      eng::Log::Warning(std::string("haptics: no game controller support: ") + SDL_GetError());
      return false;
    }
    subsystem_ = true;
  }
  return OpenController();
}

void SdlControllerHaptics::Release() {
  // The controller is closed while its subsystem still runs. Clearing both members makes a second
  // Release, such as the destructor's, harmless.
  if (controller_) SDL_GameControllerClose(controller_);
  controller_ = nullptr;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  subsystem_ = false;
}

bool SdlControllerHaptics::OpenController() {
  if (controller_ && SDL_GameControllerGetAttached(controller_)) return true;
  // A handle left from an unplugged controller is closed before the search for another.
  if (controller_) {
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    controller_ = SDL_GameControllerOpen(i);
    if (controller_) {
      eng::Log::Info(std::string("haptics: rumble on ") + (SDL_GameControllerName(controller_) ? SDL_GameControllerName(controller_) : "a game controller"));
      return true;
    }
  }
  return false;
}

SdlControllerHaptics::Rumble SdlControllerHaptics::RumbleFor(HapticKind kind) {
  switch (kind) {
    // Low and high frequency motor strength, up to 0xFFFF, then milliseconds.
    case HapticKind::Light: return {0x2800, 0x4000, 40};
    case HapticKind::Medium: return {0x6000, 0x8000, 70};
    case HapticKind::Heavy: return {0xC000, 0xFFFF, 120};
  }
  return {0, 0, 0};
}

bool SdlControllerHaptics::Play(HapticKind kind) {
  if (!subsystem_ || !OpenController()) return false;
  Rumble r = RumbleFor(kind);
  // Fails on controllers without rumble motors; that is reported, not hidden.
  return SDL_GameControllerRumble(controller_, r.low, r.high, r.durationMs) == 0;
}

std::shared_ptr<IHaptics> CreateHaptics(bool headless) {
  if (headless) return std::make_shared<NoHaptics>();
  // Not yet initialised: Play returns false until Init has run.
  return std::make_shared<SdlControllerHaptics>();
}

}  // namespace tf
