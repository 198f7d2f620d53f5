#pragma once
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace eng::ui {
class ContentSizeFitter;
class LayoutElement;
class RectTransform;
class ScrollRect;
class VerticalLayoutGroup;
}  // namespace eng::ui

namespace tf {

// Lifts one entry of a vertical list a place up, smoothly (the player's row climbing a
// ranking): the entry floats above the list while a gap opens above it and its old place
// closes, then it drops into the gap. The list's content has a vertical layout group.
class ScrollViewEntryMover : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<ScrollViewEntryMover>& b);
  float _moveSpeed = 300;  // units per second
  eng::Object* _moveTarget = nullptr;
  eng::ui::RectTransform* _viewPort = nullptr;
  eng::ui::RectTransform* _content = nullptr;
  eng::ui::ContentSizeFitter* _fitter = nullptr;  // found on the content when unset
  eng::ui::VerticalLayoutGroup* _group = nullptr;  // found on the content when unset
  eng::ui::ScrollRect* _rect = nullptr;            // found on this object when unset
  // The entry now below the lifted one, and the lifted one.
  eng::Event<eng::Object*, eng::Object*> OnUp;

  void SetMoveTarget(eng::Object* entry) { _moveTarget = entry; }
  // Starts lifting the entry one place (nothing when it is already first or a lift runs).
  void MoveTargetUp();
  // Ends a running lift at once, as if it had arrived.
  void StopMove();
  // Scrolls the view up by the entry's height over half a second (towards the top of the list).
  void ScrollUp();
  // Brings the entry towards the middle of the view when it is further down than that.
  void SetTargetUpToCenter();
  // Scrolls so that the entry's lower edge sits on the view's lower edge.
  void SetTargetToBottom();
  bool isMoving() const { return _isScaling || _startPending; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  eng::ui::RectTransform* Spacer(eng::ui::RectTransform*& slot, const char* name);
  void SetHeight(eng::ui::RectTransform* spacer, float h);
  void Finish();
  void Relayout();
  bool _isScaling = false, _startPending = false;
  float _targetHeight = 0, _originY = 0, _grown = 0;
  eng::ui::RectTransform* _rectTargetLocator = nullptr;
  eng::ui::RectTransform* _rectOriginLocator = nullptr;
  eng::TweenHandle _scroll;
};

}  // namespace tf
