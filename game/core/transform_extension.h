#pragma once
#include <string>

namespace eng {
class Object;
}

namespace tf {

class TransformExtension {
 public:
  // Local position zero, no rotation, scale one.
  static void ResetLocal(eng::Object* o);
  // Gives o and every descendant the layer, skipping (but still descending into) objects on
  // excludeLayer or excludeLayer2; -1 excludes nothing.
  static void SetLayerIncludeChild(eng::Object* o, int newLayer, int excludeLayer = -1, int excludeLayer2 = -1);
  // Names from the root down to o, joined with "/".
  static std::string GetPath(const eng::Object* o);
};

}  // namespace tf
