/*
 * Builds copies from a template and lends them out, tracking them through handles because a copy
 * can be destroyed elsewhere. A copy enters the list inactive, is activated by GetNextFree and
 * goes inactive again through FreeObject or FreeAllObjects. The flag on the copy's
 * RecyclableObject is what decides whether it can be lent, so the list itself does not change when
 * a copy comes and goes.
 */
#include "game/toolkit/pool/object_recycler.h"

#include <algorithm>

#include "engine/core/log.h"

namespace tf {

ObjectRecycler::ObjectRecycler(ObjectTemplate objectToRecycle, int initialCapacity, eng::Object* parentObject,
                               std::function<void(RecyclableObject*)> onInstantiate)
    : _objectToRecycle(std::move(objectToRecycle)),
      _parentObject(parentObject),
      hasParent_(parentObject != nullptr),
      OnInstantiate(std::move(onInstantiate)) {
  // Stops at the first failure, so a broken template is logged once rather than once per copy. The
  // callback is already set and runs for these copies too.
  for (int i = 0; i < initialCapacity; ++i)
    if (!InstantiateNewRecyclable()) break;
}

RecyclableObject* ObjectRecycler::InstantiateNewRecyclable() {
  if (!_objectToRecycle) {
    eng::Log::Error("ObjectRecycler: no template to copy");
    return nullptr;
  }
  eng::Object* parent = _parentObject.get();
  // An empty handle alone cannot tell a pool made without a holder from one whose holder was
  // destroyed. Without the flag, the second kind would start putting copies at the scene root.
  if (hasParent_ && !parent) {
    eng::Log::Error("ObjectRecycler: the pool's holder is gone; no copy made");
    return nullptr;
  }
  eng::Object* o = _objectToRecycle(parent);
  if (!o) {
    eng::Log::Error("ObjectRecycler: the template made no object");
    return nullptr;
  }
  if (parent && o->parent() != parent) o->SetParent(parent, false);
  auto* r = o->GetComponent<RecyclableObject>();
  if (!r) {
    // The template should carry one; a pool that works beats a broken effect.
    eng::Log::Error("ObjectRecycler: template \"" + o->name() + "\" has no RecyclableObject; one is added");
    r = o->AddComponent<RecyclableObject>();
  }
  // Comes before the callback, which therefore sees an inactive copy that is already listed.
  r->SetIsAvailabe(true);
  _objectList.emplace_back(r);
  if (OnInstantiate) OnInstantiate(r);
  return r;
}

eng::Object* ObjectRecycler::GetNextFree(bool dontInstantiateNew) {
  // Copies destroyed from outside (their scene unloaded) are forgotten.
  std::erase_if(_objectList, [](const auto& h) { return !h || h->IsDestroying(); });
  RecyclableObject* found = nullptr;
  for (auto& h : _objectList)
    if (h->IsAvailabe()) {
      found = h.get();
      break;
    }
  if (!found && !dontInstantiateNew) found = InstantiateNewRecyclable();
  if (!found) return nullptr;
  // Activates the copy and raises its use count, which timed returns compare.
  found->SetIsAvailabe(false);
  return found->gameObject();
}

bool ObjectRecycler::FreeObject(eng::Object* o) {
  RecyclableObject* r = o ? o->GetComponent<RecyclableObject>() : nullptr;
  if (!r) {
    eng::Log::Error(std::string("ObjectRecycler: cannot free \"") + (o ? o->name() : "null") +
                    "\", it has no RecyclableObject");
    return false;
  }
  r->SetIsAvailabe(true);
  return true;
}

void ObjectRecycler::FreeAllObjects() {
  eng::Object* parent = _parentObject.get();
  for (auto& h : _objectList) {
    if (!h) continue;
    // Copies moved elsewhere while in use go back under the holder first; FreeObject leaves the
    // parent as it is.
    if (parent && h->gameObject()->parent() != parent) h->gameObject()->SetParent(parent, false);
    h->SetIsAvailabe(true);
  }
}

std::vector<RecyclableObject*> ObjectRecycler::GetObjectList() const {
  std::vector<RecyclableObject*> out;
  for (auto& h : _objectList)
    if (h) out.push_back(h.get());
  return out;
}

}  // namespace tf
