/*
 * Decides at the start of each drag whether this scroll view or the nearest enclosing one handles
 * it, and sends the later drag events the same way until the end resets the choice.
 */
#include "game/toolkit/scroll/say_child_scroll_rect.h"

#include <cmath>

#include "engine/layout/properties.h"

namespace tf {

void SayChildScrollRect::Start() {
  IsVertical = vertical;
  FindParent();
}

eng::ui::ScrollRect* SayChildScrollRect::FindParent() {
  // The search starts at the parent object, so it cannot find this view itself, and it runs again
  // only while the handle is empty.
  if (!_parentScroll)
    for (eng::Object* o = gameObject()->parent(); o; o = o->parent())
      if (auto* s = o->GetComponent<eng::ui::ScrollRect>()) {
        _parentScroll = s;
        break;
      }
  return _parentScroll.get();
}

void SayChildScrollRect::OnBeginDrag(eng::ui::PointerEventData& e) {
  eng::Vec2 d = e.position - e.pressPosition;
  // The comparison is strict, so an exactly diagonal drag goes to the enclosing view.
  _isSelf = IsVertical ? std::fabs(d.y) > std::fabs(d.x) : std::fabs(d.x) > std::fabs(d.y);
  eng::ui::ScrollRect* parent = _isSelf ? nullptr : FindParent();
  if (!_isSelf && !parent) _isSelf = true;  // nobody to hand it to
  if (_isSelf) ScrollRect::OnBeginDrag(e);
  else parent->OnBeginDrag(e);
}

void SayChildScrollRect::OnDrag(eng::ui::PointerEventData& e) {
  if (_isSelf) ScrollRect::OnDrag(e);
  else if (auto* p = _parentScroll.get()) p->OnDrag(e);
}

void SayChildScrollRect::OnEndDrag(eng::ui::PointerEventData& e) {
  if (_isSelf) ScrollRect::OnEndDrag(e);
  else if (auto* p = _parentScroll.get()) p->OnEndDrag(e);
  _isSelf = true;
}

void SayChildScrollRect::Describe(eng::ClassBuilder<SayChildScrollRect>& b) { b.Base<eng::ui::ScrollRect>(); }

}  // namespace tf
