/*
 * Maps pool ids to recyclers and gives each pool a holder object under the manager. Pools come
 * from the configured list on waking or from later AddPool calls, and requests are passed to the
 * recycler found by id. A timed copy is returned by a delayed call that first checks that the same
 * loan is still running.
 */
#include "game/toolkit/pool/pool_manager.h"

#include "engine/seq/seq.h"
#include "game/core/ldebug.h"

namespace tf {

void PoolManager::HandleWake() {
  for (const auto& info : _poolInfos) {
    if (!info.Template) {
      LDebug::LogWarning("PoolManager", "pool \"" + info.ID + "\" has no template; skipped");
      continue;
    }
    // When two entries share an ID, the first one wins; the result is ignored, so the second is
    // dropped silently.
    AddPool(info);
  }
}

bool PoolManager::AddPool(const ObjectPoolInfo& info) {
  // Tested before the holder is created, so a refused pool leaves no empty object behind.
  if (!info.Template || _pools.count(info.ID)) return false;
  eng::Object* holder = eng::Object::Create(info.ID, gameObject());
  _idToParentTransform[info.ID] = holder;
  _pools[info.ID] = std::make_unique<ObjectRecycler>(info.Template, info.InitialCapacity, holder);
  return true;
}

eng::Object* PoolManager::CreateObject(const std::string& id) {
  ObjectRecycler* r = GetRecycler(id);
  return r ? r->GetNextFree(false) : nullptr;
}

eng::Object* PoolManager::CreateObject(const std::string& id, float seconds) {
  eng::Object* o = CreateObject(id);
  if (!o) return nullptr;
  auto* rec = o->GetComponent<RecyclableObject>();
  eng::Handle<RecyclableObject> copy(rec);
  // Remembers which loan this is. If the count is 3 now and the copy is freed and lent again, it
  // becomes 4 and the old timer leaves it alone.
  uint64_t use = rec->use();
  eng::Delay(this, seconds, [this, id, copy, use] {
    // A copy freed early and handed to someone else is theirs now.
    if (copy && !copy->IsAvailabe() && copy->use() == use) FreeObject(id, copy->gameObject());
  });
  return o;
}

void PoolManager::FreeObject(const std::string& id, eng::Object* o) {
  if (ObjectRecycler* r = GetRecycler(id)) r->FreeObject(o);
}

void PoolManager::FreeAllOfID(const std::string& id) {
  if (ObjectRecycler* r = GetRecycler(id)) r->FreeAllObjects();
}

void PoolManager::FreeAll() {
  for (auto& [id, r] : _pools) r->FreeAllObjects();
}

eng::Object* PoolManager::GetRootTransform(const std::string& id) const {
  auto it = _idToParentTransform.find(id);
  return it == _idToParentTransform.end() ? nullptr : it->second.get();
}

ObjectRecycler* PoolManager::GetRecycler(const std::string& id) const {
  auto it = _pools.find(id);
  return it == _pools.end() ? nullptr : it->second.get();
}

void PoolManager::OnDisable() {
  // Pending timed returns belong to this manager and end here, so their copies stay in use until
  // freed another way.
  if (auto* s = eng::Engine::Get().Service<eng::Sequences>()) s->KillAll(this);
}

}  // namespace tf
