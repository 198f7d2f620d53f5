/*
 * Resets an object's local placement, relabels the layers of a subtree and spells out an object's
 * path; a null object is ignored or gives an empty path.
 */
#include "game/core/transform_extension.h"

#include <vector>

#include "engine/core/object.h"

namespace tf {

void TransformExtension::ResetLocal(eng::Object* o) {
  if (!o) return;
  o->localPosition = {0, 0, 0};
  o->localRotation = 0;
  o->localScale = {1, 1, 1};
}

void TransformExtension::SetLayerIncludeChild(eng::Object* o, int newLayer, int ex1, int ex2) {
  if (!o) return;
  bool skip = (ex1 != -1 && o->layer == ex1) || (ex2 != -1 && o->layer == ex2);
  if (!skip) o->layer = newLayer;
  for (auto& ch : o->children()) SetLayerIncludeChild(ch.get(), newLayer, ex1, ex2);
}

std::string TransformExtension::GetPath(const eng::Object* o) {
  std::vector<const eng::Object*> chain;
  // Collected from o upwards, then read backwards, giving for instance "Root/Panel/Icon".
  for (const eng::Object* p = o; p; p = p->parent()) chain.push_back(p);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->name();
  }
  return out;
}

}  // namespace tf
