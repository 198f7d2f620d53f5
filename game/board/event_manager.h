#pragma once
#include <any>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"

namespace tf {

class Mahjong;
class Bubble;
class AppleTree;
class Balloon;
class Chest;
class Toy;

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

// Names of the game's events.
namespace events {
inline constexpr const char* kLevelLoaded = "level-loaded";
inline constexpr const char* kStartGame = "start-game";
inline constexpr const char* kGameReadyPlay = "game-ready-play";
inline constexpr const char* kOneStep = "one-step";
inline constexpr const char* kDestroyMahjongs = "destroy-mahjongs";
inline constexpr const char* kCollectItems = "collect-items";
inline constexpr const char* kMakeCombo = "make-combo";
inline constexpr const char* kMakeBooster = "make-booster";
inline constexpr const char* kLevelFailed = "level-failed";
inline constexpr const char* kReviveGame = "revive-game";
inline constexpr const char* kRecoverStep = "recover-step";
inline constexpr const char* kLevelClear = "level-clear";
inline constexpr const char* kCollectStar = "collect-star";
inline constexpr const char* kWinDialog = "win-dialog";
inline constexpr const char* kNextLevel = "next-level";
inline constexpr const char* kRestartLevel = "restart-level";
inline constexpr const char* kPauseGame = "pause-game";
inline constexpr const char* kResumeGame = "resume-game";
inline constexpr const char* kHintShowChange = "hint-show-change";
inline constexpr const char* kThemeChanged = "theme-changed";
inline constexpr const char* kBgThemeChanged = "bg-theme-changed";
inline constexpr const char* kSettingMenu = "setting-menu";
inline constexpr const char* kShowThemeDialog = "show-theme-dialog";
inline constexpr const char* kBuyBooster = "buy-booster";
inline constexpr const char* kBuyHealth = "buy-health";
inline constexpr const char* kAddShopItem = "add-shop-item";
inline constexpr const char* kUseBooster = "use-booster";
inline constexpr const char* kDoTask = "do-task";
inline constexpr const char* kPlayGame = "play-game";
}  // namespace events

// Argument records, made by the emitter for one emission.
struct MahjongsWrap {
  std::vector<Mahjong*> mahjongs;
};

struct FailedWrap {
  static constexpr const char* kFullStack = "fullStack";
  static constexpr const char* kStepOut = "stepOut";
  std::string failedType;
};

// Exactly one list is set; collectType names it ("ballon" is the balloons' name on the bus).
struct CollectItemWrap {
  std::optional<std::vector<Bubble*>> bubbles;
  std::optional<std::vector<AppleTree*>> appleTrees;
  std::optional<std::vector<Balloon*>> balloons;
  std::optional<std::vector<Chest*>> chests;
  std::optional<std::vector<Toy*>> toys;
  std::string collectType;

  static CollectItemWrap Bubbles(std::vector<Bubble*> v) { CollectItemWrap w; w.bubbles = std::move(v); w.collectType = "bubble"; return w; }
  static CollectItemWrap AppleTrees(std::vector<AppleTree*> v) { CollectItemWrap w; w.appleTrees = std::move(v); w.collectType = "appleTree"; return w; }
  static CollectItemWrap Balloons(std::vector<Balloon*> v) { CollectItemWrap w; w.balloons = std::move(v); w.collectType = "ballon"; return w; }
  static CollectItemWrap Chests(std::vector<Chest*> v) { CollectItemWrap w; w.chests = std::move(v); w.collectType = "chest"; return w; }
  static CollectItemWrap Toys(std::vector<Toy*> v) { CollectItemWrap w; w.toys = std::move(v); w.collectType = "toy"; return w; }
};

struct IntParamWrap {
  int value = 0;
};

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
  template <class M> static std::string MethodKey(M method) {
    std::string key = typeid(M).name();
    key.push_back('#');
    key.append(reinterpret_cast<const char*>(&method), sizeof(method));
    return key;
  }
  static EventManager& Instance();
  static std::unique_ptr<EventManager> instance_;
};

}  // namespace tf
