#include "engine/core/engine.h"

#include <algorithm>
#include <stdexcept>

namespace eng {

Engine* Engine::current_ = nullptr;

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  if (current_) throw std::logic_error("only one Engine may run at a time");
  current_ = this;
  if (options_.manualClock)
    frameClock_ = std::make_unique<ManualFrameClock>(options_.fixedDelta);
  else
    frameClock_ = std::make_unique<RealFrameClock>();
  if (options_.hasSeed) random_.Seed(options_.seed);
}

Engine::~Engine() {
  shuttingDown_ = true;
  scenes_.UnloadAll();
  FlushDestroyed();
  // Services go in reverse order of creation; they may still log.
  frameServices_.clear();
  while (!ownedServices_.empty()) ownedServices_.pop_back();
  serviceIndex_.clear();
  current_ = nullptr;
}

Engine& Engine::Get() {
  if (!current_) throw std::logic_error("no Engine is running");
  return *current_;
}

void Engine::SafeCall(Component* c, const char* what, void (*fn)(Component*)) {
  try {
    fn(c);
  } catch (const std::exception& ex) {
    Log::Error(std::string(what) + " of a component on '" + (c->object() ? c->object()->name() : "?") +
               "' threw: " + ex.what());
  } catch (...) {
    Log::Error(std::string(what) + " of a component on '" + (c->object() ? c->object()->name() : "?") +
               "' threw an unknown exception");
  }
}

void Engine::RegisterComponent(Component* c) {
  c->registryIndex_ = (int)components_.size();
  components_.push_back(c);
}

void Engine::UnregisterComponent(Component* c) {
  if (c->registryIndex_ >= 0 && c->registryIndex_ < (int)components_.size() &&
      components_[c->registryIndex_] == c) {
    components_[c->registryIndex_] = nullptr;
    componentsHaveHoles_ = true;
  }
  c->registryIndex_ = -1;
}

void Engine::QueueDestroy(Object* o) { destroyObjects_.emplace_back(o); }
void Engine::QueueDestroy(Component* c) { destroyComponents_.emplace_back(c); }

void Engine::EndSuppressActivation() {
  if (--suppressActivation_ > 0) return;
  // Delivering may defer more (a builder nested in Awake); loop until settled.
  while (!deferredActivation_.empty()) {
    auto list = std::move(deferredActivation_);
    deferredActivation_.clear();
    for (auto& h : list)
      if (Component* c = h.get(); c && c->object()->activeInHierarchy()) c->object()->Activate(c);
  }
}

void Engine::Step() { Step(frameClock_->NextDelta(time_)); }

void Engine::RunComponents(int phase) {
  // Components added during this pass wait for the next frame; destroyed ones are only
  // freed at the end of the frame, so the pointers stay valid throughout.
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    // Nothing marked for destruction runs again, though it is freed only at the end of the frame.
    if (!c || c->IsDestroying() || c->object_->IsDestroying() || !c->enableNotified_) continue;
    switch (phase) {
      case 0:
        if (!c->started_) {
          c->started_ = true;
          SafeCall(c, "Start", [](Component* x) { x->Start(); });
        }
        break;
      case 1:
        if (c->started_) SafeCall(c, "Update", [](Component* x) { x->Update(); });
        break;
      case 2:
        if (c->started_) SafeCall(c, "LateUpdate", [](Component* x) { x->LateUpdate(); });
        break;
    }
  }
}

void Engine::Step(double unscaledDelta) {
  scenes_.ApplyPending();
  input_.BeginFrame();
  for (EngineService* s : frameServices_) s->OnBeginFrame();
  time_.Advance(unscaledDelta);
  RunComponents(0);
  RunComponents(1);
  for (EngineService* s : frameServices_) s->OnUpdate();
  RunComponents(2);
  for (EngineService* s : frameServices_) s->OnLateUpdate();
  for (EngineService* s : frameServices_) s->OnRender();
  for (EngineService* s : frameServices_) s->OnEndOfFrame();
  FlushDestroyed();
}

void Engine::Run() {
  while (!quitRequested_) Step();
  if (!quitting_) NotifyQuit();
}

void Engine::FlushDestroyed() {
  // OnDestroy handlers may destroy more; keep going until nothing is queued.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& h : comps) {
      Component* c = h.get();
      if (!c) continue;
      Object* o = c->object();
      o->Deactivate(c);
      if (c->awoken_) SafeCall(c, "OnDestroy", [](Component* x) { x->OnDestroy(); });
      UnregisterComponent(c);
      c->Kill();
      auto& list = o->components_;
      auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
      if (it != list.end()) {
        std::unique_ptr<Component> keep = std::move(*it);
        list.erase(it);
      }
    }
    auto objs = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& h : objs) {
      Object* o = h.get();
      if (!o) continue;  // freed with a parent already
      std::unique_ptr<Object> self = o->DetachFromOwner();
      o->DestroyNow();
    }
  }
  if (componentsHaveHoles_) {
    std::erase(components_, nullptr);
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->registryIndex_ = (int)i;
    componentsHaveHoles_ = false;
  }
}

void Engine::NotifyPause(bool paused) {
  for (Component* c : std::vector<Component*>(components_))
    if (c && !c->IsDestroying() && c->object()->activeInHierarchy()) {
      if (paused)
        SafeCall(c, "OnApplicationPause", [](Component* x) { x->OnApplicationPause(true); });
      else
        SafeCall(c, "OnApplicationPause", [](Component* x) { x->OnApplicationPause(false); });
    }
  for (EngineService* s : frameServices_) s->OnPause(paused);
}

void Engine::NotifyQuit() {
  if (quitting_) return;
  quitting_ = true;
  for (Component* c : std::vector<Component*>(components_))
    if (c && !c->IsDestroying() && c->object()->activeInHierarchy())
      SafeCall(c, "OnApplicationQuit", [](Component* x) { x->OnApplicationQuit(); });
  for (EngineService* s : frameServices_) s->OnQuit();
}

}  // namespace eng
