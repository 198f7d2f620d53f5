#pragma once
#include <map>
#include <string>

#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "game/core/ldebug.h"
#include "game/core/singleton.h"
#include "game/core/transform_extension.h"
#include "game/toolkit/dialog/dialog.h"

namespace tf {

// Loads each dialog class's template from "Dialogs" once and keeps the instance for reuse.
class DialogManager : public MonoSingleton<DialogManager> {
 public:
  static constexpr const char* DialogResourcesPath = "Dialogs";

  // The one instance of T, loaded on first use; null (logged) when its template is missing.
  template <class T> T* GetDialog() {
    const std::string& key = SimpleTypeName<T>();
    if (auto it = _pool.find(key); it != _pool.end() && it->second) return dynamic_cast<T*>(it->second.get());
    Dialog* d = Load(key);
    return d ? dynamic_cast<T*>(d) : nullptr;
  }
  template <class T> bool IsActive() const {
    auto it = _pool.find(SimpleTypeName<T>());
    return it != _pool.end() && it->second && it->second->IsShown();
  }
  bool HaveActiveDialog() const;
  bool ContainDialog(const std::string& id) const;

 protected:
  void HandleWake() override;

 private:
  Dialog* Load(const std::string& name);
  std::map<std::string, eng::Handle<Dialog>> _pool;
};

}  // namespace tf
