/*
 * Passes each read and write to the preference store of the engine running at that moment. With no
 * store, reads give the caller's default, writes are dropped and HasKey says false, so callers
 * need no check of their own.
 */
#include "game/persistence/storage.h"

#include "engine/core/engine.h"
#include "engine/storage/prefs.h"

namespace tf {

Storage& Storage::Instance() {
  static Storage s;
  return s;
}

// The store is looked up on each call, so this object, which lives until the process ends, holds
// no pointer into an engine that may be gone.
eng::PrefStore* Storage::Store() const {
  eng::Engine* e = eng::Engine::TryGet();
  eng::PrefStore* p = e ? e->Service<eng::PrefStore>() : nullptr;
  if (!p) {
    // Remembers the engine already warned about, so repeated calls under it log once; with no
    // engine at all, each call logs.
    static const void* warnedFor = nullptr;
    if (warnedFor != e || !e) eng::Log::Error("Storage: no preference store is running; values are not kept");
    warnedFor = e;
  }
  return p;
}

int Storage::GetInt(const std::string& key, int def) const {
  auto* p = Store();
  return p ? p->GetInt(key, def) : def;
}
void Storage::SetInt(const std::string& key, int value) {
  if (auto* p = Store()) p->SetInt(key, value);
}
float Storage::GetFloat(const std::string& key, float def) const {
  auto* p = Store();
  return p ? p->GetFloat(key, def) : def;
}
void Storage::SetFloat(const std::string& key, float value) {
  if (auto* p = Store()) p->SetFloat(key, value);
}
std::string Storage::GetString(const std::string& key, const std::string& def) const {
  auto* p = Store();
  return p ? p->GetString(key, def) : def;
}
void Storage::SetString(const std::string& key, const std::string& value) {
  if (auto* p = Store()) p->SetString(key, value);
}
bool Storage::GetBool(const std::string& key, bool def) const {
  auto* p = Store();
  if (!p || !p->HasKey(key)) return def;
  return p->GetInt(key, def ? 1 : 0) != 0;
}
void Storage::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }
bool Storage::HasKey(const std::string& key) const {
  auto* p = Store();
  return p && p->HasKey(key);
}
void Storage::DeleteKey(const std::string& key) {
  if (auto* p = Store(); p && p->HasKey(key)) p->DeleteKey(key);
}

}  // namespace tf
