#include "game/toolkit/scroll/scroll_rect_util.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"

namespace tf {

float ScrollRectUtil::GetListOffset(const eng::ui::RectTransform* rootRect, const eng::ui::RectTransform* child,
                                    float) {
  if (!rootRect || !child) return 1;
  const eng::Object* root = rootRect->gameObject();
  const eng::Object* entry = child->gameObject();
  while (entry && entry->parent() != root) entry = entry->parent();
  const int n = root->childCount();
  if (!entry || n == 0) return 1;
  float f = (float)entry->GetSiblingIndex() / (float)n;
  // Past about three quarters of the list the formula falls below the bottom.
  return std::clamp(1 - f - 0.3f * f, 0.f, 1.f);
}

}  // namespace tf
