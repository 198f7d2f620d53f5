/*
 * Animates a bubble's "Image" child between its two sizes and runs the pop, which frees the whole
 * object once the shrink has ended.
 */
#include "game/board/items/bubble.h"
#include "game/board/level_context.h"

#include "engine/tween/tween.h"

namespace tf {

eng::Object* Bubble::image() const { return object()->Find("Image"); }

void Bubble::SetStatus(bool active) {
  if (active == isActived) return;
  isActived = active;
  if (eng::Object* img = image()) eng::DoScale(img, active ? 1.f : 0.8f, 0.3f).SetEase(eng::Ease::OutBounce);
}

eng::Seq<> Bubble::DestroyIt() {
  eng::Handle<Bubble> self(this);
  LevelFeedback::Play(ActiveLevelContext().feedback.bubblePop);
  eng::Object* o = object();
  if (eng::Object* img = image()) {
    eng::KillTarget(img);
    co_await eng::DoScale(img, 0.f, 0.3f).SetEase(eng::Ease::InOutBounce);
  }
  // The wait spans frames; if the bubble went meanwhile, `o` points at a freed object.
  if (!self) co_return;
  eng::Object::Destroy(o);
}

}  // namespace tf
