#pragma once
#include "platform/haptics/haptics.h"

typedef struct _SDL_GameController SDL_GameController;

namespace tf {

// Rumbles the first connected game controller; light, medium and heavy are three strengths
// and lengths. A controller plugged in later is picked up on the next vibration.
class SdlControllerHaptics : public IHaptics {
 public:
  ~SdlControllerHaptics() override;
  bool Init() override;
  void Release() override;
  bool Play(HapticKind kind) override;

  struct Rumble {
    unsigned short low, high;
    unsigned durationMs;
  };
  static Rumble RumbleFor(HapticKind kind);

 private:
  bool OpenController();
  bool subsystem_ = false;
  SDL_GameController* controller_ = nullptr;
};

}  // namespace tf
