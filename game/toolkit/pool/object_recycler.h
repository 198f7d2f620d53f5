#pragma once
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "game/toolkit/pool/recyclable_object.h"

namespace tf {

// What a pool copies: builds one new object under a parent (null: a root of the active scene).
using ObjectTemplate = std::function<eng::Object*(eng::Object* parent)>;

// Keeps copies of one template: hands out an inactive one, makes more when all are in use,
// takes them back by deactivating them. Copies are never destroyed by the pool.
class ObjectRecycler {
 public:
  ObjectRecycler(ObjectTemplate objectToRecycle, int initialCapacity, eng::Object* parentObject = nullptr,
                 std::function<void(RecyclableObject*)> onInstantiate = {});

  // The first available copy in list order, else (unless told not to) a new one; null when
  // none could be had.
  eng::Object* GetNextFree(bool dontInstantiateNew = false);
  // False (logged) for an object that is not a pooled copy.
  bool FreeObject(eng::Object* o);
  void FreeAllObjects();
  RecyclableObject* InstantiateNewRecyclable();
  // Live copies, in the order they were made.
  std::vector<RecyclableObject*> GetObjectList() const;

 private:
  std::vector<eng::Handle<RecyclableObject>> _objectList;
  ObjectTemplate _objectToRecycle;
  eng::Handle<eng::Object> _parentObject;
  bool hasParent_ = false;
  std::function<void(RecyclableObject*)> OnInstantiate;
};

}  // namespace tf
