#pragma once
#include "engine/core/log.h"
#include "game/core/type_name.h"

namespace tf {

template <class T> T* DelayGetComponent<T>::Get(eng::Object* target) {
  if (_instance) return _instance.get();
  if (!target) return nullptr;
  T* found = target->GetComponent<T>();
  if (found) {
    _instance = found;
    return found;
  }
  // Looked up until found once; the warning only the first time it is missing.
  if (!looked_) eng::Log::Warning(target->name() + " not get component " + SimpleTypeName<T>());
  looked_ = true;
  return nullptr;
}

}  // namespace tf
