#pragma once
#include <string>

#include "engine/core/log.h"

namespace tf::fuzz {

// Refusals are the normal case here; printing each would slow the fuzzer a hundredfold.
inline void QuietLog() {
  static bool done = (eng::Log::SetStderrLevel((eng::LogLevel)100), true);
  (void)done;
}

inline bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if (((unsigned char)s[i + k] >> 6) != 0x2) return false;
    i += len;
  }
  return true;
}

}  // namespace tf::fuzz
