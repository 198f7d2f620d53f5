#pragma once
#include <cstdlib>
#include <string>

#include "engine/render/image.h"

namespace tf::test {

// The share of pixels (0..1) whose colour differs by more than a shade in any channel. Font
// rasterisers differ by a shade here and there; a moved or missing piece differs a lot.
inline double DifferingShare(const eng::Image& a, const eng::Image& b, int shade = 48) {
  if (a.width != b.width || a.height != b.height || a.empty()) return 1.0;
  long off = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint8_t *p = a.at(x, y), *q = b.at(x, y);
      for (int k = 0; k < 3; ++k)
        if (std::abs(p[k] - q[k]) > shade) {
          ++off;
          break;
        }
    }
  return (double)off / ((double)a.width * a.height);
}

// True when the reference pictures are to be drawn again instead of compared.
inline bool UpdatingReferences() {
  const char* update = std::getenv("TILEFALL_UPDATE_REFERENCE");
  return update && std::string(update) == "1";
}

}  // namespace tf::test
