#pragma once
#include "engine/ui/scroll_rect.h"

namespace tf {

// A scroll view inside another one (a vertical list on a horizontal page strip): a drag that
// starts mainly along its own axis is its own; any other drag, start to end, goes to the
// enclosing scroll view.
class SayChildScrollRect : public eng::ui::ScrollRect {
 public:
  static void Describe(eng::ClassBuilder<SayChildScrollRect>& b);
  bool IsVertical = true;  // its own axis, taken when it starts

  void OnBeginDrag(eng::ui::PointerEventData& e) override;
  void OnDrag(eng::ui::PointerEventData& e) override;
  void OnEndDrag(eng::ui::PointerEventData& e) override;

  eng::ui::ScrollRect* parentScroll() const { return _parentScroll.get(); }
  bool draggingSelf() const { return _isSelf; }

 protected:
  void Start() override;

 private:
  eng::ui::ScrollRect* FindParent();
  bool _isSelf = true;
  eng::Handle<eng::ui::ScrollRect> _parentScroll;
};

}  // namespace tf
