#pragma once
#include <any>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "game/app/scene_element/scene_element.h"
#include "game/core/singleton.h"

namespace tf {

// The process-wide registry of scene elements, by exact type and by id (unique across types).
class SceneElementManager : public Singleton<SceneElementManager> {
 public:
  void Init() {}
  void RegisterElement(SceneElement* element);
  void RegisterElement(SceneElement* element, const std::any& data);
  void UnregisterElement(SceneElement* element);
  bool ContainsElement(const SceneElement* element) const;
  // One element of the type: that one, whatever the id. Several: the one with the id (null if
  // none has it), or the first registered when no id is given.
  SceneElement* Resolve(std::type_index type, const std::string& id = {}) const;
  template <class T> T* Resolve(const std::string& id = {}) const { return dynamic_cast<T*>(Resolve(typeid(T), id)); }
  void ClearElements();
  void InjectDependencies(SceneElement* element);
  // Logged and false for an id that is already registered.
  bool TryAddElementToDictioinary(SceneElement* element);

 private:
  friend class Singleton<SceneElementManager>;
  SceneElementManager() = default;
  std::map<std::type_index, std::vector<eng::Handle<SceneElement>>> _typeToElements;
  std::map<std::string, eng::Handle<SceneElement>> _idToElement;
};

}  // namespace tf
