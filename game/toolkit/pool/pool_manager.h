#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/singleton.h"
#include "game/toolkit/pool/object_recycler.h"

namespace tf {

// One pool of the manager's list.
struct ObjectPoolInfo {
  std::string ID;
  ObjectTemplate Template;
  int InitialCapacity = 0;
};

// Keeps one recycler per pool id; idle copies live under a holder object named after the id.
class PoolManager : public MonoSingleton<PoolManager> {
 public:
  // The pools made when the manager wakes (set it before).
  std::vector<ObjectPoolInfo>& PoolInfos() { return _poolInfos; }
  // Adds a pool after waking (a service that brings its own template); false when the id
  // already has one or the template is missing.
  bool AddPool(const ObjectPoolInfo& info);
  bool HasPool(const std::string& id) const { return _pools.count(id) > 0; }

  // A copy from the pool (pools grow as needed); null for an id without a pool.
  eng::Object* CreateObject(const std::string& id);
  // The same, given back automatically after `seconds` of game time unless it was freed and
  // handed out again in the meantime.
  eng::Object* CreateObject(const std::string& id, float seconds);
  void FreeObject(const std::string& id, eng::Object* o);
  void FreeAllOfID(const std::string& id);
  void FreeAll();
  eng::Object* GetRootTransform(const std::string& id) const;
  ObjectRecycler* GetRecycler(const std::string& id) const;

 protected:
  void HandleWake() override;
  void OnDisable() override;

 private:
  std::vector<ObjectPoolInfo> _poolInfos;
  std::map<std::string, std::unique_ptr<ObjectRecycler>> _pools;
  std::map<std::string, eng::Handle<eng::Object>> _idToParentTransform;
};

}  // namespace tf
