#pragma once
#include "game/core/type_name.h"
#include "game/toolkit/pool/pool_manager.h"

namespace tf {

// Base of a component that lives in the pool named after its own class ("SoundPoint").
class PoolAbstractObject : public eng::Component {
 public:
  template <class T> static T* Create() { return From<T>(Pool() ? Pool()->CreateObject(SimpleTypeName<T>()) : nullptr); }
  template <class T> static T* Create(float seconds) {
    return From<T>(Pool() ? Pool()->CreateObject(SimpleTypeName<T>(), seconds) : nullptr);
  }
  // Gives this copy back: under its pool's holder, inactive.
  template <class T> void Free() {
    if (MonoSingleton<PoolManager>::IsQuiting()) return;
    PoolManager* p = Pool();
    if (!p) return;
    if (eng::Object* holder = p->GetRootTransform(SimpleTypeName<T>())) gameObject()->SetParent(holder, false);
    p->FreeObject(SimpleTypeName<T>(), gameObject());
  }

 private:
  static PoolManager* Pool() { return PoolManager::Instance(); }
  template <class T> static T* From(eng::Object* o) { return o ? o->GetComponent<T>() : nullptr; }
};

}  // namespace tf
