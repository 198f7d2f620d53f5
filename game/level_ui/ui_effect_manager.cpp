#include "game/level_ui/ui_effect_manager.h"

#include <algorithm>

#include "engine/tween/tween.h"
#include "game/toolkit/audio/audio_player.h"

namespace tf {

using eng::Object;

void StarEffect::Reveal(int count) {
  ResetStars();
  object()->SetActive(true);
  run_ = eng::StartSeq(this, Run(std::clamp(count, 0, 3)));
}

void StarEffect::ResetStars() {
  run_.Kill();
  revealed = 0;
  for (Object* s : stars)
    if (s) {
      eng::KillTarget(s);
      s->SetActive(false);
    }
}

eng::Seq<> StarEffect::Run(int count) {
  for (int i = 0; i < count; ++i) {
    co_await eng::WaitSeconds(delay);
    if (Object* s = stars[i]) {
      s->SetActive(true);
      s->localScale = {2, 2, 1};
      eng::DoScale(s, 1.f, 0.3f).SetEase(eng::Ease::OutBack);
    }
    revealed = i + 1;
    if (AudioPlayer::IsInited()) AudioPlayer::PlayGetStar(i + 1);
  }
  if (count == 3 && AudioPlayer::IsInited()) AudioPlayer::PlayWinGame();
  if (onDone) onDone();
}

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

}  // namespace tf
