#pragma once
#include <memory>

namespace tf {

enum class HapticKind { Light, Medium, Heavy };

// A device that can give short vibrations. Play reports whether a vibration really happened,
// so a machine without a vibrating device never claims one.
class IHaptics {
 public:
  virtual ~IHaptics() = default;
  // Prepares the device; false when there is none to prepare.
  virtual bool Init() = 0;
  virtual void Release() = 0;
  virtual bool Play(HapticKind kind) = 0;
};

// No vibrating device: everything is a no-op and nothing reports success.
class NoHaptics : public IHaptics {
 public:
  bool Init() override { return false; }
  void Release() override {}
  bool Play(HapticKind) override { return false; }
};

// The desktop's choice: a game controller's rumble with a window, nothing when headless.
std::shared_ptr<IHaptics> CreateHaptics(bool headless);

}  // namespace tf
