#include "engine/core/engine.h"

#include <algorithm>
#include <cstring>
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

namespace {
constexpr uint8_t kRunEnabled = 1, kRunStarted = 2, kRunNoUpdate = 4, kRunNoLateUpdate = 8;
// The state bytes are kept padded with zeros to whole 8-byte words, read a word at a time; a
// zero byte never matches a pass (every pass wants kRunEnabled).
constexpr size_t PaddedSize(size_t n) { return (n + 7) & ~size_t(7); }
constexpr uint64_t kEveryByte = 0x0101010101010101ull;
}  // namespace

void Engine::RegisterComponent(Component* c) {
  c->registryIndex_ = (int)components_.size();
  components_.push_back(c);
  runState_.resize(PaddedSize(components_.size()), 0);
  NoteRunState(c);
}

void Engine::UnregisterComponent(Component* c) {
  if (c->registryIndex_ >= 0 && c->registryIndex_ < (int)components_.size() &&
      components_[c->registryIndex_] == c) {
    components_[c->registryIndex_] = nullptr;
    runState_[c->registryIndex_] = 0;
    componentsHaveHoles_ = true;
  }
  c->registryIndex_ = -1;
}

void Engine::NoteRunState(const Component* c) {
  int i = c->registryIndex_;
  if (i < 0 || i >= (int)components_.size() || components_[i] != c) return;
  runState_[i] = uint8_t((c->enableNotified_ ? kRunEnabled : 0) | (c->started_ ? kRunStarted : 0) |
                         (c->noUpdate_ ? kRunNoUpdate : 0) | (c->noLateUpdate_ ? kRunNoLateUpdate : 0));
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
  // freed at the end of the frame, so the pointers stay valid throughout. The dense state
  // bytes pick the few components with work in this pass without touching the others.
  const uint8_t mask = phase == 0 ? kRunEnabled | kRunStarted
                       : phase == 1 ? kRunEnabled | kRunStarted | kRunNoUpdate
                                    : kRunEnabled | kRunStarted | kRunNoLateUpdate;
  const uint8_t want = phase == 0 ? kRunEnabled : kRunEnabled | kRunStarted;
  const uint64_t maskWord = mask * kEveryByte, wantWord = want * kEveryByte;
  auto run = [this, phase](Component* c) {
    // Nothing marked for destruction runs again, though it is freed only at the end of the frame.
    if (!c || c->IsDestroying() || c->object_->IsDestroying()) return;
    switch (phase) {
      case 0:
        c->started_ = true;
        NoteRunState(c);
        SafeCall(c, "Start", [](Component* x) { x->Start(); });
        break;
      case 1:
        SafeCall(c, "Update", [](Component* x) { x->Update(); });
        if (c->noUpdate_) NoteRunState(c);
        break;
      case 2:
        SafeCall(c, "LateUpdate", [](Component* x) { x->LateUpdate(); });
        if (c->noLateUpdate_) NoteRunState(c);
        break;
    }
  };
  const size_t n = components_.size();
  for (size_t base = 0; base < n; base += 8) {
    // A word with no matching byte (most of them) is passed over whole.
    uint64_t word;
    std::memcpy(&word, runState_.data() + base, sizeof word);
    const uint64_t diff = (word & maskWord) ^ wantWord;  // a zero byte where one matches
    if (((diff - kEveryByte) & ~diff & (kEveryByte << 7)) == 0) continue;
    for (size_t i = base; i < base + 8 && i < n; ++i) {
      // Read afresh: an earlier component's callback may have changed this one's state.
      if ((runState_[i] & mask) != want) continue;
      run(components_[i]);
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
        o->kinds_ = 0;
        for (auto& rest : list) o->kinds_ |= rest->KindBits();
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
    size_t kept = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
      if (!components_[i]) continue;
      components_[kept] = components_[i];
      runState_[kept] = runState_[i];
      components_[kept]->registryIndex_ = (int)kept;
      ++kept;
    }
    components_.resize(kept);
    runState_.resize(kept);
    runState_.resize(PaddedSize(kept), 0);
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
