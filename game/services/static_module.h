#pragma once
#include <string>

#include "engine/core/event.h"

namespace tf {

// The analytics entry point. Stand-in until the analytics hub exists: it logs each call and
// raises OnEvent (event name, value) so that callers can be observed; nothing is sent anywhere.
class StaticModule {
 public:
  static void CoinGet(int count);
  static void CoinGet(const std::string& position);
  static inline eng::Event<std::string, std::string> OnEvent;
};

}  // namespace tf
