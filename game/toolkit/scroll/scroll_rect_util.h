#pragma once

namespace eng::ui {
class RectTransform;
}

namespace tf {

struct ScrollRectUtil {
  // The vertical normalised position (1 = top) that brings `child`, one of `rootRect`'s
  // children (or inside one), into view in a long list: 1 - i/n - lerp(0, 0.3, i/n), kept
  // within 0..1. `foldItemHeight` is not used (kept for callers that pass it).
  static float GetListOffset(const eng::ui::RectTransform* rootRect, const eng::ui::RectTransform* child,
                             float foldItemHeight = 0);
};

}  // namespace tf
