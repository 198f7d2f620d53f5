#pragma once
#include <set>
#include <vector>

#include "engine/core/math.h"

namespace eng {

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
  PointerPhase phase;
  Vec2 screen;  // pixels, origin top-left, y down
};

// Input as the game reads it: the primary pointer, touch count and keys. Backends and tests
// queue events; they are applied at the start of the next frame.
class Input {
 public:
  // Queue side (backends, tests).
  void QueuePointer(PointerEvent e) { queue_.push_back(e); }
  void QueueKey(int key, bool down) { keyQueue_.push_back({key, down}); }
  // Mouse wheel turns (x, y; positive y away from the player), at the pointer's position.
  void QueueWheel(Vec2 turns) { wheelQueue_ = wheelQueue_ + turns; }
  void SetTouchCount(int n) { touchCount_ = n; }

  // Frame side.
  void BeginFrame();

  bool pointerDown() const { return down_; }      // pressed this frame
  bool pointerUp() const { return up_; }          // released this frame
  bool pointerHeld() const { return held_; }
  Vec2 pointerPosition() const { return position_; }
  int touchCount() const { return touchCount_ > 0 ? touchCount_ : (held_ ? 1 : 0); }
  bool GetKey(int key) const { return keys_.count(key) > 0; }
  bool GetKeyDown(int key) const { return keysDown_.count(key) > 0; }
  bool GetKeyUp(int key) const { return keysUp_.count(key) > 0; }
  // Events applied this frame, in order (the interface routes them).
  const std::vector<PointerEvent>& frameEvents() const { return frameEvents_; }
  // Wheel turns this frame (zero when the wheel did not move).
  Vec2 wheelDelta() const { return wheel_; }

  // The interface takes the pointer first: while captured, the world sees no press.
  void SetCapturedByInterface(bool c) { captured_ = c; }
  bool capturedByInterface() const { return captured_; }
  bool worldPointerDown() const { return down_ && !captured_; }
  bool worldPointerUp() const { return up_ && !captured_; }
  bool worldPointerHeld() const { return held_ && !captured_; }

 private:
  std::vector<PointerEvent> queue_, frameEvents_;
  std::vector<std::pair<int, bool>> keyQueue_;
  std::set<int> keys_, keysDown_, keysUp_;
  bool down_ = false, up_ = false, held_ = false, captured_ = false;
  Vec2 position_{};
  Vec2 wheelQueue_{}, wheel_{};
  int touchCount_ = 0;
};

}  // namespace eng
