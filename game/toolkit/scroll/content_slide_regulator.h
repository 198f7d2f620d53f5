#pragma once
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace tf {

class AssitanceScrollRect;

// Snaps a horizontal strip of pages to whole pages: a flick or a swipe past half a page
// turns one page, and between drags the content eases to the page's place. The pages are the
// children of the scroll view's content, each as wide as this component's own rectangle.
// The usual set-up: the content anchored at the view's centre with its pivot on its left
// edge (page i then sits at x = -width * i - width / 2); other set-ups work too.
class ContentSlideRegulator : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<ContentSlideRegulator>& b);
  AssitanceScrollRect* _assistanceScroll = nullptr;
  float _sliderSpeed = 10;
  int _currentPageIndex = 2;
  float _contentTargetPositionX = 0;
  eng::Event<int> OnPageChange;

  // Shows a page without raising OnPageChange (the strip eases there).
  void ChangePage(int index);
  int CurrentPage() const { return _currentPageIndex; }
  int PageCount() const;
  bool IsDisplayFirstPage() const { return _currentPageIndex == 0; }
  bool IsDisplayLastPage() const { return _currentPageIndex + 1 == PageCount(); }
  // The content's x that shows page `index`.
  float GetContentPosition(int index) const;
  // Puts the content on the current page at once (no easing).
  void SnapToCurrentPage();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void OnSlideEnd(bool left, bool longSlide, bool fast);
};

}  // namespace tf
