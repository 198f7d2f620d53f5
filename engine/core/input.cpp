/*
 * Replays the queued pointer and key events in order to build one frame's input state, so a press
 * and release queued together both register.
 */
#include "engine/core/input.h"

namespace eng {

void Input::BeginFrame() {
  down_ = up_ = false;
  frameEvents_.clear();
  keysDown_.clear();
  keysUp_.clear();
  wheel_ = wheelQueue_;
  wheelQueue_ = {};
  // A release last frame ends the gesture the interface may have captured.
  if (!held_) captured_ = false;
  for (auto& e : queue_) {
    position_ = e.screen;
    if (e.phase == PointerPhase::Down) {
      down_ = true;
      held_ = true;
    } else if (e.phase == PointerPhase::Up) {
      up_ = true;
      held_ = false;
    }
    frameEvents_.push_back(e);
  }
  queue_.clear();
  for (auto& [k, d] : keyQueue_) {
    if (d) {
      // A repeated press of a key already held is not a new key-down.
      if (!keys_.count(k)) keysDown_.insert(k);
      keys_.insert(k);
    } else {
      if (keys_.count(k)) keysUp_.insert(k);
      keys_.erase(k);
    }
  }
  keyQueue_.clear();
}

}  // namespace eng
