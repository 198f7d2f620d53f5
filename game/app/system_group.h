#pragma once
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <vector>

#include "engine/core/log.h"
#include "game/core/type_name.h"

namespace tf {

// A registered game system: Init when registered, Destroy when unregistered.
class VarnelSystem {
 public:
  virtual ~VarnelSystem() = default;
  virtual void Init() = 0;
  virtual void Destroy() = 0;
};

// One instance per exact system type.
class SystemGroup {
 public:
  template <class T> void RegisterSystem(std::unique_ptr<T> system) {
    static_assert(std::is_base_of_v<VarnelSystem, T>);
    if (_typeToSystem.count(typeid(T))) {
      eng::Log::Error("System already registered: " + FullTypeName<T>());
      return;
    }
    T* raw = system.get();
    _typeToSystem.emplace(typeid(T), std::move(system));
    _order.push_back(typeid(T));
    raw->Init();
  }
  template <class T> void UnregisterSystem() {
    auto it = _typeToSystem.find(typeid(T));
    if (it == _typeToSystem.end()) return;
    it->second->Destroy();
    _typeToSystem.erase(it);
    std::erase(_order, std::type_index(typeid(T)));
  }
  // Every system, in the order they were registered.
  void UnregisterAll() {
    while (!_order.empty()) {
      auto it = _typeToSystem.find(_order.front());
      _order.erase(_order.begin());
      if (it == _typeToSystem.end()) continue;
      it->second->Destroy();
      _typeToSystem.erase(it);
    }
  }
  // Asking for a system that was never registered is a programming error.
  template <class T> T& GetSystem() const {
    auto it = _typeToSystem.find(typeid(T));
    if (it == _typeToSystem.end()) throw std::out_of_range("System not registered: " + FullTypeName<T>());
    return static_cast<T&>(*it->second);
  }
  template <class T> bool HasSystem() const { return _typeToSystem.count(typeid(T)) > 0; }

 private:
  std::map<std::type_index, std::unique_ptr<VarnelSystem>> _typeToSystem;
  std::vector<std::type_index> _order;
};

}  // namespace tf
