/*
 * Delivers named events at once, inside Emit, to whatever handlers are subscribed. On files a
 * listener under the event's name and creates the bus on first use; Emit looks the name up and
 * lets the event call its handlers in subscription order. Off, Emit and the two queries leave a
 * bus that does not exist uncreated.
 */
#include "game/core/event_manager.h"

#include <algorithm>

#include "engine/core/log.h"

namespace tf {

std::unique_ptr<EventManager> EventManager::instance_;

void MahjongEvent::RemoveListener(const eng::Lifetime* receiver, const std::string& key) {
  std::erase_if(listeners_, [&](const auto& l) { return l->receiver == receiver && l->key == key; });
}

void MahjongEvent::Invoke(EventParam param) {
  // A copy: additions and removals made by handlers count from the next emission.
  auto snapshot = listeners_;
  bool dead = false;
  for (auto& l : snapshot) {
    // Tested just before each call, so a receiver destroyed by an earlier handler of this same
    // emission is skipped too.
    if (l->hasLife && l->life.expired()) {
      dead = true;
      continue;
    }
    l->handler(param);
  }
  if (dead) std::erase_if(listeners_, [](const auto& l) { return l->hasLife && l->life.expired(); });
}

EventManager& EventManager::Instance() {
  if (!instance_) instance_ = std::make_unique<EventManager>();
  return *instance_;
}

void EventManager::On(const std::string& eventName, const eng::Lifetime* receiver, const std::string& key,
                      EventHandler handler) {
  if (!handler) return;
  EventListener l;
  l.receiver = receiver;
  // A listener without a receiver has no life to watch: it stays until Off is called with null and
  // the same key, or the bus is reset.
  if (receiver) {
    l.life = receiver->life();
    l.hasLife = true;
  }
  l.key = key;
  l.handler = std::move(handler);
  Instance().eventDictionary[eventName].AddListener(std::move(l));
}

void EventManager::Off(const std::string& eventName, const eng::Lifetime* receiver, const std::string& key) {
  if (!instance_) return;
  auto it = instance_->eventDictionary.find(eventName);
  if (it != instance_->eventDictionary.end()) it->second.RemoveListener(receiver, key);
}

void EventManager::Emit(const std::string& eventName, EventParam param) {
  if (!instance_) return;
  auto it = instance_->eventDictionary.find(eventName);
  if (it == instance_->eventDictionary.end()) return;
  // Map nodes are stable, so nested subscriptions to other events cannot move this one.
  it->second.Invoke(param);
}

bool EventManager::HasEvent(const std::string& eventName) {
  // Off leaves the entry in place, so this stays true after the last listener has gone.
  return instance_ && instance_->eventDictionary.count(eventName) > 0;
}

int EventManager::ListenerCount(const std::string& eventName) {
  if (!instance_) return 0;
  auto it = instance_->eventDictionary.find(eventName);
  return it == instance_->eventDictionary.end() ? 0 : it->second.listenerCount();
}

}  // namespace tf
