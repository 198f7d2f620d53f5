#pragma once
#include <memory>
#include <string>

#include "platform/adverts/adverts.h"
#include "platform/analytics/analytics.h"
#include "platform/haptics/haptics.h"

namespace eng {
class Engine;
}

namespace tf {

// The outside services of this run, chosen once at start-up and kept by the engine (as one of
// its services). Game code asks Platform::Current() instead of making a service of its own, so
// a test swaps every one of them by installing fakes (tests/support/fakes) before the game starts.
class Platform {
 public:
  // Desktop: a window's machine (controller rumble, analytics lines in the data directory).
  // Headless: nothing leaves the process (no vibration, analytics dropped).
  enum class Kind { Desktop, Headless };

  // Every slot is filled: a service this machine lacks gets one that reports "not available".
  static Platform Create(Kind kind, const std::string& dataDir);

  std::shared_ptr<IHaptics> haptics;
  std::shared_ptr<IAdverts> adverts;
  std::shared_ptr<IStatic> analytics;
  // Slots still to come, each with the work that builds it: the HTTP client, mail, cipher,
  // credential store, push and remote configuration, social login, attribution, in-app
  // review, reminders, opening a web page or a mail.

  // Puts `platform` into the engine unless one is there already; returns the one in use.
  static Platform& Install(eng::Engine& engine, Platform platform);
  // The running engine's, or null before one is installed.
  static Platform* Current();
};

}  // namespace tf
