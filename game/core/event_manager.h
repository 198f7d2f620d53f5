#pragma once
#include <any>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace tf {

// The one optional argument of an event: a pointer to whatever the emitter passes (a wrap
// record, the Level, the Score ...). Reading it as the wrong type gives null, never garbage.
class EventParam {
 public:
  EventParam() = default;
  EventParam(std::nullptr_t) {}
  template <class T> EventParam(T* p) : value_(p) {}
  template <class T> EventParam(const T* p) : value_(const_cast<T*>(p)) {}

  template <class T> T* As() const {
    if (auto* p = std::any_cast<T*>(&value_)) return *p;
    return nullptr;
  }
  bool empty() const { return !value_.has_value(); }

 private:
  std::any value_;
};

using EventHandler = std::function<void(EventParam)>;

// One listener: who receives and which of its handlers. The pair identifies it for Off.
struct EventListener {
  const eng::Lifetime* receiver = nullptr;
  eng::WeakLife life;
  bool hasLife = false;
  std::string key;
  EventHandler handler;
};

// An event with its listeners in subscription order.
class MahjongEvent {
 public:
  void AddListener(EventListener l) { listeners_.push_back(std::make_shared<EventListener>(std::move(l))); }
  // Removes every registration of the pair.
  void RemoveListener(const eng::Lifetime* receiver, const std::string& key);
  // Delivers to the listeners present when the emission began; a listener whose receiver has
  // been destroyed is skipped and dropped.
  void Invoke(EventParam param);
  int listenerCount() const { return (int)listeners_.size(); }

 private:
  std::vector<std::shared_ptr<EventListener>> listeners_;
};

// The game's event bus: named events, synchronous, re-entrant, for the whole process.
class EventManager {
 public:
  // A handler identified by an explicit key.
  static void On(const std::string& eventName, const eng::Lifetime* receiver, const std::string& key,
                 EventHandler handler);
  static void Off(const std::string& eventName, const eng::Lifetime* receiver, const std::string& key);

  // A member function of the receiver; the receiver and the method identify the listener.
  template <class R> static void On(const std::string& eventName, R* receiver, void (R::*method)(EventParam)) {
    On(eventName, receiver, MethodKey(method), [receiver, method](EventParam p) { (receiver->*method)(p); });
  }
  template <class R> static void Off(const std::string& eventName, R* receiver, void (R::*method)(EventParam)) {
    Off(eventName, receiver, MethodKey(method));
  }

  static void Emit(const std::string& eventName, EventParam param = {});

  // The bus is made by the first subscription; these look without making it.
  static bool Exists() { return instance_ != nullptr; }
  static bool HasEvent(const std::string& eventName);
  static int ListenerCount(const std::string& eventName);
  // Drops the bus and every subscription (a new game session, tests).
  static void Reset() { instance_.reset(); }

  std::map<std::string, MahjongEvent> eventDictionary;

 private:
  friend class EventSubscriptions;
  template <class M> static std::string MethodKey(M method) {
    std::string key = typeid(M).name();
    key.push_back('#');
    key.append(reinterpret_cast<const char*>(&method), sizeof(method));
    return key;
  }
  static EventManager& Instance();
  static std::unique_ptr<EventManager> instance_;
};

// A component's handlers on the bus, listed once:
//
//   void Board::OnEnable() { bus_.Subscribe(this, {{events::kStartGame, &Board::OnStartGame}, ...}); }
//   void Board::OnDisable() { bus_.Unsubscribe(); }
//
// Subscribing again while subscribed adds nothing, so a handler never runs twice for one
// emission; the handlers leave with Unsubscribe() or when the holder (a member of the
// receiver) goes, and a destroyed receiver is never called in any case.
class EventSubscriptions {
 public:
  EventSubscriptions() = default;
  EventSubscriptions(const EventSubscriptions&) = delete;
  EventSubscriptions& operator=(const EventSubscriptions&) = delete;
  ~EventSubscriptions() { Unsubscribe(); }

  template <class R>
  void Subscribe(R* receiver, std::initializer_list<std::pair<const char*, void (R::*)(EventParam)>> handlers) {
    if (!joined_.empty()) return;
    for (const auto& [name, method] : handlers) {
      EventManager::On(name, receiver, method);
      joined_.push_back({name, receiver, EventManager::MethodKey(method)});
    }
  }
  void Unsubscribe() {
    for (const Joined& j : joined_) EventManager::Off(j.eventName, j.receiver, j.key);
    joined_.clear();
  }
  bool subscribed() const { return !joined_.empty(); }

 private:
  struct Joined {
    std::string eventName;
    const eng::Lifetime* receiver;
    std::string key;
  };
  std::vector<Joined> joined_;
};

}  // namespace tf
