#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace eng {

struct EngineOptions {
  bool headless = true;      // no window, no audio device
  bool manualClock = true;   // frames step by fixedDelta as fast as possible
  double fixedDelta = 1.0 / 60.0;
  std::string dataDir;       // persistent data directory; made when missing
  std::string assetDir;      // root that resource paths are resolved against
  std::string logDir;        // where tilefall.log is kept; the data directory when empty
  uint32_t seed = 0;
  bool hasSeed = false;
  int windowWidth = 540, windowHeight = 960;
  // False: frames are simulated but nothing is drawn (autoplay, simulations); the renderer
  // stays for its screen size.
  bool draw = true;
  // Called by CreateEngine once the content services (preferences, resources, device) exist
  // and before the window opens: work started here (Resources::Prefetch) runs while the window
  // and its renderer are made.
  std::function<void(Engine&)> beforeWindow;
};

// A part of the engine that runs at fixed points of every frame (sequences, tweens,
// rendering, audio, ...). Services run in the order they were added.
class EngineService {
 public:
  virtual ~EngineService() = default;
  virtual void OnBeginFrame() {}   // after scene loads, before time advances
  virtual void OnUpdate() {}       // after components' Update
  virtual void OnLateUpdate() {}   // after components' LateUpdate
  virtual void OnRender() {}
  virtual void OnEndOfFrame() {}   // before deferred destruction
  virtual void OnPause(bool paused) {}
  virtual void OnQuit() {}
};

class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine; there is one at a time.
  static Engine& Get();
  static Engine* TryGet() { return current_; }

  const EngineOptions& options() const { return options_; }
  Time& time() { return time_; }
  WallClock& clock() { return wallClock_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  SceneManager& scenes() { return scenes_; }
  FrameClock& frameClock() { return *frameClock_; }
  void SetFrameClock(std::unique_ptr<FrameClock> c) { frameClock_ = std::move(c); }

  // Services are found by type. Frame services (EngineService) run in the order added;
  // plain ones (the preference store, resources, ...) are freed last, after every object.
  template <class T, class... Args> T& AddService(Args&&... args) {
    auto s = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *s;
    serviceIndex_[typeid(T)] = s.get();
    servicesChanged();
    if constexpr (std::is_base_of_v<EngineService, T>) frameServices_.push_back(s.get());
    ownedServices_.push_back(std::move(s));
    return ref;
  }
  // Registers a service under a base type too (e.g. the chosen Renderer backend).
  template <class Base, class T> void AliasService(T& s) {
    serviceIndex_[typeid(Base)] = static_cast<Base*>(&s);
    servicesChanged();
  }
  // Asked for many times a frame, so the last answer per type is kept until the services change
  // (hashing a type hashes its name).
  template <class T> T* Service() const {
    struct Memo {
      uint64_t generation = 0;
      T* service = nullptr;
    };
    thread_local Memo memo;
    if (memo.generation == servicesGeneration_) return memo.service;
    auto it = serviceIndex_.find(typeid(T));
    memo = {servicesGeneration_, it == serviceIndex_.end() ? nullptr : static_cast<T*>(it->second)};
    return memo.service;
  }

  // One frame with the frame clock's delta, or with the given delta.
  void Step();
  void Step(double unscaledDelta);
  // Steps until quit is requested.
  void Run();
  void RunFrames(int n) { for (int i = 0; i < n && !quitRequested_; ++i) Step(); }

  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Application notices: pause (background) and resume, and quit.
  void NotifyPause(bool paused);
  void NotifyQuit();
  bool isQuitting() const { return quitting_; }
  // True while objects are torn down at shutdown.
  bool isShuttingDown() const { return shuttingDown_; }

  // Component bookkeeping (objects call these).
  void RegisterComponent(Component* c);
  void UnregisterComponent(Component* c);
  // Keeps the frame passes' copy of a component's state (enabled, started, no Update, no
  // LateUpdate) in step with the component; called whenever one of them changes.
  void NoteRunState(const Component* c);
  void QueueDestroy(Object* o);
  void QueueDestroy(Component* c);
  // Activation callbacks are held back while a scene is being built, then delivered in order.
  bool activationSuppressed() const { return suppressActivation_ > 0; }
  void DeferActivation(Component* c) { deferredActivation_.emplace_back(c); }
  void BeginSuppressActivation() { ++suppressActivation_; }
  void EndSuppressActivation();
  // Runs a component callback, logging instead of propagating an exception.
  static void SafeCall(Component* c, const char* what, void (*fn)(Component*));

 private:
  void RunComponents(int phase);
  void FlushDestroyed();

  static Engine* current_;
  EngineOptions options_;
  Time time_;
  WallClock wallClock_;
  Random random_;
  Input input_;
  std::unique_ptr<FrameClock> frameClock_;
  std::vector<std::shared_ptr<void>> ownedServices_;
  std::vector<EngineService*> frameServices_;
  std::unordered_map<std::type_index, void*> serviceIndex_;
  // Unique over the process (not only this engine), so no engine's memo answers for another.
  uint64_t servicesGeneration_ = 0;
  void servicesChanged() { servicesGeneration_ = ++lastServicesGeneration_; }
  static inline std::atomic<uint64_t> lastServicesGeneration_{0};
  std::vector<Component*> components_;
  // Per registered component, its run state bits (kRun*), and per frame pass (Start, Update,
  // LateUpdate) a bit per component that has work in it: the passes visit only those.
  std::vector<uint8_t> runState_;
  std::vector<uint64_t> passBits_[3];
  void SetRunState(size_t index, uint8_t state);
  bool componentsHaveHoles_ = false;
  std::vector<Handle<Object>> destroyObjects_;
  std::vector<Handle<Component>> destroyComponents_;
  std::vector<Handle<Component>> deferredActivation_;
  int suppressActivation_ = 0;
  bool quitRequested_ = false;
  bool quitting_ = false;
  bool shuttingDown_ = false;
  // Declared last so that scenes (and their objects) go before the services they use.
  SceneManager scenes_;
};

template <class T> T* Object::FindObjectOfType(bool includeInactive) {
  for (Scene* s : Engine::Get().scenes().loaded())
    for (auto& r : s->roots())
      if (r->scene() && !r->IsDestroying())
        if (T* t = r->FindFirstInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T> std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (Scene* s : Engine::Get().scenes().loaded())
    for (auto& r : s->roots())
      for (T* t : r->GetComponentsInChildren<T>(includeInactive))
        if (includeInactive || static_cast<Component*>(t)->enabled()) out.push_back(t);
  return out;
}

// Shortcuts used all over the game.
inline Time& GameTime() { return Engine::Get().time(); }
inline WallClock& Clock() { return Engine::Get().clock(); }
inline Random& Rng() { return Engine::Get().random(); }

}  // namespace eng
