/*
 * Loads dialog templates by name, parents them to the manager and keeps them hidden in a pool
 * until they are activated. Waking empties the pool and resets the shared drawing order.
 */
#include "game/toolkit/dialog/dialog_manager.h"

namespace tf {

void DialogManager::HandleWake() {
  _pool.clear();
  Dialog::DialogShowStack = 110;
}

Dialog* DialogManager::Load(const std::string& name) {
  const std::string path = std::string(DialogResourcesPath) + "/" + name;
  LDebug::Log("Load " + name + " from " + path);
  eng::Resources* res = eng::Engine::Get().Service<eng::Resources>();
  eng::Object* o = res ? res->Instantiate(path, gameObject()) : nullptr;
  if (!o) {
    LDebug::LogError("DialogManager", "no dialog template at \"" + path + "\"");
    return nullptr;
  }
  Dialog* d = o->GetComponent<Dialog>();
  // The dialog may sit on a child of the template; true includes inactive children.
  if (!d) d = o->GetComponentInChildren<Dialog>(true);
  if (!d) {
    LDebug::LogError("DialogManager", "template \"" + path + "\" has no dialog on it");
    eng::Object::Destroy(o);
    return nullptr;
  }
  o->SetName(name);
  if (o->parent() != gameObject()) o->SetParent(gameObject(), false);
  TransformExtension::ResetLocal(o);
  o->SetActive(false);
  // Stored only after a successful load, so a failed one is tried again on the next request.
  _pool[name] = d;
  return d;
}

bool DialogManager::HaveActiveDialog() const {
  for (auto& [k, d] : _pool)
    if (d && d->IsShown()) return true;
  return false;
}

bool DialogManager::ContainDialog(const std::string& id) const {
  auto it = _pool.find(id);
  // A handle to a destroyed dialog tests false, so a leftover entry does not count.
  return it != _pool.end() && it->second;
}

}  // namespace tf
