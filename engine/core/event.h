#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace eng {

// A callback list. Listeners added with an owner are skipped and dropped once the owner is
// destroyed. A listener added during an invocation first runs on the next one; a removed one
// stops at once.
template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  int Add(Fn fn) { return AddEntry(std::move(fn), WeakLife(), false); }
  int Add(const Lifetime* owner, Fn fn) { return AddEntry(std::move(fn), owner->life(), true); }
  void Remove(int id) {
    for (auto& e : entries_)
      if (e->id == id) e->removed = true;
    Prune();
  }
  // Removes every listener tied to this owner.
  void RemoveOwner(const Lifetime* owner) {
    for (auto& e : entries_)
      if (e->owned && !e->owner.owner_before(owner->life()) && !owner->life().owner_before(e->owner))
        e->removed = true;
    Prune();
  }
  void Clear() {
    for (auto& e : entries_) e->removed = true;
    Prune();
  }
  bool empty() const {
    for (auto& e : entries_)
      if (Live(*e)) return false;
    return true;
  }
  void Invoke(Args... args) {
    ++depth_;
    auto snapshot = entries_;
    for (auto& e : snapshot)
      if (Live(*e)) e->fn(args...);
    --depth_;
    Prune();
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct Entry {
    int id;
    Fn fn;
    WeakLife owner;
    bool owned;
    bool removed = false;
  };
  static bool Live(const Entry& e) { return !e.removed && (!e.owned || !e.owner.expired()); }
  int AddEntry(Fn fn, WeakLife owner, bool owned) {
    int id = nextId_++;
    entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(fn), std::move(owner), owned}));
    return id;
  }
  void Prune() {
    if (depth_ > 0) return;
    std::erase_if(entries_, [](auto& e) { return !Live(*e); });
  }
  std::vector<std::shared_ptr<Entry>> entries_;
  int nextId_ = 1;
  int depth_ = 0;
};

}  // namespace eng
