/*
 * Plays background music, one-shot effects and one looping effect, and keeps the two switches in
 * step with the saved game data. The manager creates the switch model and its sources on waking,
 * then runs music changes as a sequence that fades the old clip out before the new one in. The
 * music switch mutes the music source through an event, so the track keeps running underneath,
 * while the sound switch is read when an effect is about to start. One-shots come from a pool of
 * emitters.
 */
#include "game/toolkit/audio/audio_manager.h"

#include "engine/tween/tween.h"
#include "game/persistence/game_data_manager.h"
#include "game/toolkit/pool/pool_manager.h"

namespace tf {

// The save holds the switches inverted, as "disable" flags. With no data manager both stay on,
// from the member defaults.
AudioManagerModel::AudioManagerModel() {
  if (GameDataManager* g = GameDataManager::Instance()) {
    isBgmOpen_ = !g->gameData.disableMusic;
    isSoundOpen_ = !g->gameData.disableSound;
  }
}

void AudioManagerModel::SetIsBgmOpen(bool on) {
  if (on == isBgmOpen_) return;
  isBgmOpen_ = on;
  if (GameDataManager* g = GameDataManager::Instance()) {
    g->gameData.disableMusic = !on;
    g->SaveData();
  }
  // Raised after the new value is stored, because ApplyMusicSwitch reads the model and not the
  // argument.
  OnBGMSwtich.Invoke(on);
}

void AudioManagerModel::SetIsSoundOpen(bool on) {
  if (on == isSoundOpen_) return;
  isSoundOpen_ = on;
  if (GameDataManager* g = GameDataManager::Instance()) {
    g->gameData.disableSound = !on;
    g->SaveData();
  }
}

// ------------------------------------------------------------------ SoundPoint

void SoundPoint::Awake() {
  if (!_source) _source = GetComponent<AudioSource>();
  // Build adds a source before this component, so this fallback serves objects put together
  // without one.
  if (!_source) _source = gameObject()->AddComponent<AudioSource>();
}

eng::Object* SoundPoint::Build(eng::Object* parent) {
  eng::Object* o = eng::Object::Create("SoundPoint", parent);
  o->AddComponent<RecyclableObject>();
  auto* src = o->AddComponent<AudioSource>();
  o->AddComponent<SoundPoint>()->_source = src;
  return o;
}

void SoundPoint::PlayClip(float seconds, const std::string& clip) {
  SoundPoint* p = Create<SoundPoint>(seconds);
  if (!p || !p->_source) return;
  p->_source->clip = clip;
  p->_source->loop = false;
  p->_source->Play();
}

// ------------------------------------------------------------------ AudioManager

void AudioManager::HandleWake() {
  model_ = std::make_unique<AudioManagerModel>();
  // The true argument makes this the music source, which drives the music stream; the loop source
  // below plays through a sound voice.
  _bgmSource = eng::Object::Create("BGM", gameObject())->AddComponent<AudioSource>(true);
  _loopSoundSource = eng::Object::Create("LoopSound", gameObject())->AddComponent<AudioSource>();
  // The emitters' pool comes with the manager when the scene does not list one.
  if (PoolManager* pools = PoolManager::Instance(); pools && !pools->HasPool("SoundPoint"))
    pools->AddPool({"SoundPoint", &SoundPoint::Build, kSoundPointCapacity});
  // OnEnable returns early while there is no model, so the saved switch is applied here as well.
  ApplyMusicSwitch();
}

void AudioManager::ApplyMusicSwitch() {
  if (_bgmSource && model_) _bgmSource->SetMute(!model_->IsBgmOpen());
}

void AudioManager::OnEnable() {
  if (!model_) return;  // woken later by Instance(); it subscribes then
  ApplyMusicSwitch();
  // The id check keeps a repeated enable from subscribing twice; OnDisable zeroes it so the next
  // enable subscribes again.
  if (!switchId_) switchId_ = model_->OnBGMSwtich.Add(this, [this](bool) { ApplyMusicSwitch(); });
}

void AudioManager::OnDisable() {
  if (model_ && switchId_) model_->OnBGMSwtich.Remove(switchId_);
  switchId_ = 0;
}

void AudioManager::PlayBGM(const std::string& clip) {
  // A later change replaces one still fading.
  music_.Kill();
  music_ = eng::StartSeq(this, ChangeMusic(clip));
}

// The clip is taken by value because the coroutine can outlive the string its caller passed.
eng::Seq<> AudioManager::ChangeMusic(std::string clip) {
  AudioSource* src = _bgmSource;
  eng::Handle<AudioSource> h(src);
  auto fade = [this, h](float from, float to) {
    return eng::DoValue(this, from, to, kMusicFade, [h](float v) {
      if (h) h->SetVolume(v);
    });
  };
  // Fading starts at the current volume, so a change that interrupts a fade at 0.4 goes down from
  // 0.4 without a jump.
  if (src->isPlaying()) co_await fade(src->volume(), 0.f);
  if (clip.empty()) {
    src->Stop();
    co_return;
  }
  src->clip = clip;
  src->loop = true;
  // Silenced before Play, which applies the stored volume; otherwise the new clip would start at
  // the old level and then drop.
  src->SetVolume(0);
  src->Play();
  co_await fade(0.f, 1.f);
}

void AudioManager::PlaySoundEffect(const std::string& clip, float seconds) {
  if (clip.empty() || !model_ || !model_->IsSoundOpen()) return;
  SoundPoint::PlayClip(seconds, clip);
}

void AudioManager::PlayLoopSound(const std::string& clip) {
  if (clip.empty() || !model_ || !model_->IsSoundOpen()) return;
  _loopSoundSource->clip = clip;
  _loopSoundSource->loop = true;
  _loopSoundSource->Play();
}

void AudioManager::StopLoopSound() {
  if (_loopSoundSource) _loopSoundSource->Stop();
}

}  // namespace tf
