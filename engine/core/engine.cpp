#include "engine/core/engine.h"

#include <algorithm>
#include <bit>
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
  servicesChanged();
}

Engine::~Engine() {
  shuttingDown_ = true;
  scenes_.UnloadAll();
  FlushDestroyed();
  // Services go in reverse order of creation; they may still log.
  frameServices_.clear();
  while (!ownedServices_.empty()) ownedServices_.pop_back();
  serviceIndex_.clear();
  servicesChanged();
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
// What a pass asks of a component's state byte: (state & mask) == want.
constexpr uint8_t kPassMask[3] = {kRunEnabled | kRunStarted, kRunEnabled | kRunStarted | kRunNoUpdate,
                                  kRunEnabled | kRunStarted | kRunNoLateUpdate};
constexpr uint8_t kPassWant[3] = {kRunEnabled, kRunEnabled | kRunStarted, kRunEnabled | kRunStarted};
constexpr size_t Words(size_t n) { return (n + 63) / 64; }
}  // namespace

void Engine::RegisterComponent(Component* c) {
  c->registryIndex_ = (int)components_.size();
  components_.push_back(c);
  runState_.push_back(0);
  for (auto& bits : passBits_) bits.resize(Words(components_.size()), 0);
  NoteRunState(c);
}

void Engine::UnregisterComponent(Component* c) {
  if (c->registryIndex_ >= 0 && c->registryIndex_ < (int)components_.size() &&
      components_[c->registryIndex_] == c) {
    components_[c->registryIndex_] = nullptr;
    SetRunState(c->registryIndex_, 0);
    componentsHaveHoles_ = true;
  }
  c->registryIndex_ = -1;
}

void Engine::NoteRunState(const Component* c) {
  int i = c->registryIndex_;
  if (i < 0 || i >= (int)components_.size() || components_[i] != c) return;
  SetRunState((size_t)i, uint8_t((c->enableNotified_ ? kRunEnabled : 0) | (c->started_ ? kRunStarted : 0) |
                                 (c->noUpdate_ ? kRunNoUpdate : 0) | (c->noLateUpdate_ ? kRunNoLateUpdate : 0)));
}

void Engine::SetRunState(size_t i, uint8_t state) {
  runState_[i] = state;
  const uint64_t bit = uint64_t(1) << (i % 64);
  for (int pass = 0; pass < 3; ++pass) {
    uint64_t& word = passBits_[pass][i / 64];
    if ((state & kPassMask[pass]) == kPassWant[pass]) word |= bit;
    else word &= ~bit;
  }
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
  // freed at the end of the frame, so the pointers stay valid throughout. A bit per component
  // and pass marks the few with work in it, so the others are not touched.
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
  const std::vector<uint64_t>& bits = passBits_[phase];
  const size_t n = components_.size();
  for (size_t w = 0; w < Words(n); ++w) {
    const size_t base = w * 64;
    // Only the components there when the pass began; later bits of the word are read afresh
    // after each callback, which may have enabled or disabled one of them.
    const uint64_t inPass = n - base >= 64 ? ~uint64_t(0) : (uint64_t(1) << (n - base)) - 1;
    for (uint64_t todo = bits[w] & inPass; todo;) {
      const int b = std::countr_zero(todo);
      run(components_[base + b]);
      todo = b == 63 ? 0 : bits[w] & inPass & (~uint64_t(0) << (b + 1));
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
    // Everything before the first hole stays where it is, pass bits included.
    size_t first = 0;
    while (first < components_.size() && components_[first]) ++first;
    size_t kept = first;
    for (size_t i = first; i < components_.size(); ++i) {
      if (!components_[i]) continue;
      components_[kept] = components_[i];
      runState_[kept] = runState_[i];
      components_[kept]->registryIndex_ = (int)kept;
      ++kept;
    }
    components_.resize(kept);
    runState_.resize(kept);
    // The pass bits from the word of the first hole on are set again.
    for (auto& b : passBits_) {
      b.resize(Words(kept));
      std::fill(b.begin() + (std::ptrdiff_t)std::min(first / 64, b.size()), b.end(), 0);
    }
    for (size_t i = first / 64 * 64; i < kept; ++i) SetRunState(i, runState_[i]);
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
