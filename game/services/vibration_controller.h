#pragma once
#include <memory>

#include "engine/core/object.h"
#include "platform/haptics/haptics.h"

namespace tf {

// Short vibrations for clears and boosts, honouring the player's vibration switch
// (`disableVibrate` of the level-progress record).
class VibrationController : public eng::Component {
 public:
  // The running controller (set when it starts), or null.
  static VibrationController* instance() { return instance_.get(); }

  // The device it drives: the platform's (Platform::Current()) unless set before it starts.
  std::shared_ptr<IHaptics> haptics;
  // Kept for callers that read or write it; the operations do not consult it.
  bool vibrate = true;

  // Each returns whether the device vibrated (false when switched off or there is none).
  bool Impact() { return Play(HapticKind::Light); }
  bool MediumImpact() { return Play(HapticKind::Medium); }
  bool HeavyImpact() { return Play(HapticKind::Heavy); }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool Play(HapticKind kind);
  static inline eng::Handle<VibrationController> instance_;
};

}  // namespace tf
