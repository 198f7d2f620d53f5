/*
 * Opens and closes a dialog, giving it a drawing order from a shared counter and playing its show
 * or hide animation. Activate and Deactivate must come in pairs, since they move that counter up
 * and down by one.
 */
#include "game/toolkit/dialog/dialog.h"

#include "engine/layout/properties.h"

#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "game/app/jobs/job_manager.h"

namespace tf {

void Dialog::Awake() {
  if (_closeButton) _closeButton->onClick.Add(this, [this] { Deactivate(); });
  WakeHandle();
}

eng::ui::Canvas* Dialog::canvas() const { return gameObject()->GetComponentInChildren<eng::ui::Canvas>(true); }

void Dialog::Activate() {
  // Opened again while its hide animation runs: the pending hide must not close it.
  JobManager::Stop(this);
  Camera = eng::Camera::main();
  if (eng::ui::Canvas* c = canvas()) {
    c->overrideSorting = true;
    // With the counter at 110, the first dialog takes 110 and a second one opened over it takes
    // 111.
    c->sortingOrder = DialogShowStack;
  }
  ++DialogShowStack;
  gameObject()->SetActive(true);
  PlayOpenAnimation();
  OnOpen.Invoke();
}

void Dialog::Deactivate() {
  --DialogShowStack;
  if (eng::ui::Canvas* c = canvas()) c->sortingOrder = 0;
  PlayHideAnimation();
  // Runs as soon as hiding starts, so with an animator the object is still active when the
  // handlers are called.
  OnClose.Invoke();
  OnClose.Clear();
}

void Dialog::PlayOpenAnimation() {
  if (_animator) _animator->SetTrigger("Show");
}

void Dialog::PlayHideAnimation() {
  if (!_animator) {
    gameObject()->SetActive(false);
    return;
  }
  _animator->SetTrigger("Hide");
  // The hide animation plays out before the object goes.
  eng::Handle<Dialog> self(this);
  // Passing this as the job's owner is what lets Activate cancel the pending hide.
  JobUtils::Delay(0.15f, [self] {
    if (self) self->gameObject()->SetActive(false);
  }, this);
}


void Dialog::Describe(eng::ClassBuilder<Dialog>& b) {
  b.Field("_closeButton", &Dialog::_closeButton).Field("_animator", &Dialog::_animator);
}

}  // namespace tf
