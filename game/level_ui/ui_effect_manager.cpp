/*
 * Plays the win effects: stars that pop in one by one and bursts that loop for as long as their
 * object is enabled. Both run as sequences held by a handle, and killing that handle is what stops
 * them. The static show and hide calls go through one manager, which switches the effect objects
 * on and off; a part that is not wired up is skipped.
 */
#include "game/level_ui/ui_effect_manager.h"

#include <algorithm>
#include <vector>

#include "engine/layout/properties.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/widgets.h"
#include "engine/tween/tween.h"
#include "game/toolkit/audio/audio_player.h"

namespace tf {

using eng::Object;

void StarEffect::Reveal(int count) {
  // Resetting first kills a reveal still in progress, so two runs never light the same stars. The
  // count is clamped: 5 shows three stars, and 0 or less shows none but still reaches onDone.
  ResetStars();
  object()->SetActive(true);
  run_ = eng::StartSeq(this, Run(std::clamp(count, 0, 3)));
}

void StarEffect::ResetStars() {
  // The sequence stops before the stars are hidden, otherwise a pending step could show one again.
  run_.Kill();
  revealed = 0;
  for (eng::ui::Image* img : stars)
    if (Object* s = img ? img->gameObject() : nullptr) {
      eng::KillTarget(s);
      s->SetActive(false);
    }
}

eng::Seq<> StarEffect::Run(int count) {
  for (int i = 0; i < count; ++i) {
    co_await eng::WaitSeconds(delay);
    if (Object* s = stars[i] ? stars[i]->gameObject() : nullptr) {
      s->SetActive(true);
      s->localScale = {2, 2, 1};
      eng::DoScale(s, 1.f, 0.3f).SetEase(eng::Ease::OutBack);
    }
    // Counts an empty star slot too, so the count and the sound keep step with the loop even if an
    // image is missing.
    revealed = i + 1;
    if (AudioPlayer::IsInited()) AudioPlayer::PlayGetStar(i + 1);
  }
  // The win sound is for a full three stars only, while onDone runs for any count. It comes right
  // after the last star appears, without waiting for its 0.3 second pop to finish.
  if (count == 3 && AudioPlayer::IsInited()) AudioPlayer::PlayWinGame();
  if (onDone) onDone();
}

void Fireworks::OnEnable() { run_ = eng::StartSeq(this, Run()); }
void Fireworks::OnDisable() { run_.Kill(); }

eng::Seq<> Fireworks::Run() {
  // Handles rather than plain pointers, since a child may be destroyed during one of the waits
  // below.
  std::vector<eng::Handle<Object>> bursts;
  for (auto& c : object()->children()) {
    bursts.emplace_back(c.get());
    c->localScale = {0.01f, 0.01f, 1};
  }
  // With no children the division and the modulo below would both be by zero.
  if (bursts.empty()) co_return;
  // Starts are spread evenly over one period: with 4 bursts and 1.2 seconds, one starts every 0.3
  // seconds. A burst grows for 0.72 and shrinks for 0.48 seconds, so it is done as its turn comes
  // round again.
  const float stagger = period / (float)bursts.size();
  for (size_t i = 0;; i = (i + 1) % bursts.size()) {
    if (Object* b = bursts[i].get()) {
      eng::KillTarget(b);
      b->localScale = {0.2f, 0.2f, 1};
      // Gives neighbours different angles that stay the same on each round: 0, 37, 74, 21 for the
      // first four.
      b->localRotation = (float)(i * 37 % 90);
      auto seq = eng::NewTweenSequence(b);
      seq.Append(eng::DoScale(b, 1.15f, period * 0.6f).SetEase(eng::Ease::OutBack));
      seq.Append(eng::DoScale(b, 0.01f, period * 0.4f).SetEase(eng::Ease::InBack));
    }
    co_await eng::WaitSeconds(stagger);
  }
}

void Fireworks::Describe(eng::ClassBuilder<Fireworks>& b) { b.Field("period", &Fireworks::period); }

// The static calls use the result without a null test, so a manager is created when none is found.
// A created one has no effects wired, which makes those calls do nothing.
UIEffectManager* UIEffectManager::Get() {
  if (auto* m = Object::FindObjectOfType<UIEffectManager>(true)) return m;
  auto* m = Object::Create("UIEffectManager")->AddComponent<UIEffectManager>();
  m->HideAll();
  return m;
}

void UIEffectManager::HideAll() {
  if (StarEffectRef) {
    StarEffectRef->ResetStars();
    StarEffectRef->object()->SetActive(false);
  }
  if (FireWorks) FireWorks->SetActive(false);
  if (FireworksWin) FireworksWin->SetActive(false);
}

void UIEffectManager::ShowWinStar(int count) {
  if (StarEffect* s = Get()->StarEffectRef) s->Reveal(count);
}
void UIEffectManager::HideWinStar() {
  if (StarEffect* s = Get()->StarEffectRef) {
    s->ResetStars();
    s->object()->SetActive(false);
  }
}
void UIEffectManager::ShowFireworks() {
  if (Object* f = Get()->FireWorks) f->SetActive(true);
}
void UIEffectManager::HideFireworks() {
  if (Object* f = Get()->FireWorks) f->SetActive(false);
}
void UIEffectManager::ShowFireworksWin() {
  if (Object* f = Get()->FireworksWin) f->SetActive(true);
}
void UIEffectManager::HideFireworksWin() {
  if (Object* f = Get()->FireworksWin) f->SetActive(false);
}

void StarEffect::Describe(eng::ClassBuilder<StarEffect>& b) {
  b.Field("stars", &StarEffect::stars).Field("delay", &StarEffect::delay);
}

void UIEffectManager::Describe(eng::ClassBuilder<UIEffectManager>& b) {
  b.Field("StarEffect", &UIEffectManager::StarEffectRef)
      .Field("FireWorks", &UIEffectManager::FireWorks)
      .Field("FireworksWin", &UIEffectManager::FireworksWin);
}

}  // namespace tf
