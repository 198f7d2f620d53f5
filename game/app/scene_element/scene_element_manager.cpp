/*
 * Keeps scene elements in two maps, by exact type and by id, and uses them to fill the pointers
 * elements ask for. Registering adds the element to both maps, injects its dependencies and then
 * calls Init; unregistering calls Free and takes it out of both. SceneElementConfig does this for
 * a whole list at once, and a destroyed element removes itself.
 */
#include "game/app/scene_element/scene_element_manager.h"

#include "game/app/app.h"
#include "game/core/ldebug.h"

namespace tf {

bool SceneElementManager::TryAddElementToDictioinary(SceneElement* element) {
  if (!element) return false;
  if (_idToElement.count(element->ID)) {
    LDebug::LogError("SceneElementManager", "An element with the same id [" + element->ID + "] already exists.");
    return false;
  }
  _typeToElements[typeid(*element)].push_back(element);
  _idToElement[element->ID] = element;
  return true;
}

void SceneElementManager::RegisterElement(SceneElement* element) { RegisterElement(element, std::any()); }

void SceneElementManager::RegisterElement(SceneElement* element, const std::any& data) {
  if (!TryAddElementToDictioinary(element)) return;
  // Before Init, so Init can use the injected fields. An element not registered yet is injected as
  // null and is not filled in later.
  InjectDependencies(element);
  element->Init(data);
}

void SceneElementManager::UnregisterElement(SceneElement* element) {
  if (!element) return;
  auto it = _idToElement.find(element->ID);
  // The id alone is not enough: an element refused as a duplicate must not remove the one that
  // holds the id.
  if (it == _idToElement.end() || it->second.get() != element) {
    LDebug::LogError("SceneElementManager", "Element manager doesn't contain an element with ID [" + element->ID + "]");
    return;
  }
  // Free runs while the element is still listed, so it can still be resolved there.
  element->Free();
  _idToElement.erase(it);
  auto list = _typeToElements.find(typeid(*element));
  if (list == _typeToElements.end()) return;
  // Also sweeps out handles whose element is gone.
  std::erase_if(list->second, [element](const eng::Handle<SceneElement>& h) { return !h || h.get() == element; });
  if (list->second.empty()) _typeToElements.erase(list);
}

bool SceneElementManager::ContainsElement(const SceneElement* element) const {
  if (!element) return false;
  auto it = _idToElement.find(element->ID);
  return it != _idToElement.end() && it->second.get() == element;
}

SceneElement* SceneElementManager::Resolve(std::type_index type, const std::string& id) const {
  auto it = _typeToElements.find(type);
  if (it == _typeToElements.end()) return nullptr;
  std::vector<SceneElement*> live;
  for (const auto& h : it->second)
    if (h) live.push_back(h.get());
  if (live.empty()) return nullptr;
  // With only "a" live, asking for "b" gives "a"; with "a" and "c" live, it gives null.
  if (live.size() == 1 || id.empty()) return live.front();
  for (SceneElement* e : live)
    if (e->ID == id) return e;
  return nullptr;
}

// Empties the maps without calling Free on the elements.
void SceneElementManager::ClearElements() {
  _typeToElements.clear();
  _idToElement.clear();
}

void SceneElementManager::InjectDependencies(SceneElement* element) {
  if (!element) return;
  InjectTable table;
  element->DeclareInjections(table);
  for (const auto& e : table.entries()) e.set(Resolve(e.type, e.name));
}

void SceneElementConfig::Awake() {
  if (!App::Instance().SceneManager.BasicSceneLoaded) return;
  SceneElementManager& m = SceneElementManager::Instance();
  std::vector<SceneElement*> added;
  // Null handles and refused duplicates stay out of added, so they get neither injection nor Init.
  for (const auto& h : _elements)
    if (SceneElement* e = h.get(); e && m.TryAddElementToDictioinary(e)) added.push_back(e);
  for (SceneElement* e : added) m.InjectDependencies(e);
  for (SceneElement* e : added) e->Init(std::any());
  registered_ = true;
}

void SceneElementConfig::OnDestroy() {
  // HasInstance is tested before Instance is used, since the app may be gone by then.
  if (!registered_ || !App::HasInstance() || !App::Instance().SceneManager.BasicSceneLoaded) return;
  SceneElementManager& m = SceneElementManager::Instance();
  for (const auto& h : _elements)
    if (SceneElement* e = h.get(); e && m.ContainsElement(e)) m.UnregisterElement(e);
}

void SceneElement::OnDestroy() {
  if (!SceneElementManager::HasInstance()) return;
  SceneElementManager& m = SceneElementManager::Instance();
  if (m.ContainsElement(this)) m.UnregisterElement(this);
}

}  // namespace tf
