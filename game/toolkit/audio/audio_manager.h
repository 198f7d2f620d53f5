#pragma once
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/seq/seq.h"
#include "game/core/singleton.h"
#include "game/toolkit/audio/audio_source.h"
#include "game/toolkit/pool/pool_abstract_object.h"

namespace tf {

// The music and sound switches, kept in the level-progress file.
class AudioManagerModel {
 public:
  AudioManagerModel();
  bool IsBgmOpen() const { return isBgmOpen_; }
  bool IsSoundOpen() const { return isSoundOpen_; }
  // Store and save on a real change; the music switch also tells its listeners.
  void SetIsBgmOpen(bool on);
  void SetIsSoundOpen(bool on);
  eng::Event<bool> OnBGMSwtich;

 private:
  bool isBgmOpen_ = true, isSoundOpen_ = true;
};

// A pooled one-shot emitter; it goes back to its pool after the time it was given.
class SoundPoint : public PoolAbstractObject {
 public:
  AudioSource* _source = nullptr;
  static void PlayClip(float seconds, const std::string& clip);
  // The template its pool copies.
  static eng::Object* Build(eng::Object* parent);

 protected:
  void Awake() override;
};

// Owns the music source (changes fade over three seconds), a source for one looping effect,
// and the switches.
class AudioManager : public MonoSingleton<AudioManager> {
 public:
  static constexpr float kMusicFade = 3.f;
  static constexpr int kSoundPointCapacity = 8;

  AudioManagerModel& Model() { return *model_; }
  // A clip fades the current music out and the new one in; an empty one fades out and stops.
  void PlayBGM(const std::string& clip);
  void PlaySoundEffect(const std::string& clip, float seconds);
  void PlayLoopSound(const std::string& clip);
  void StopLoopSound();

  AudioSource* bgmSource() const { return _bgmSource; }
  AudioSource* loopSoundSource() const { return _loopSoundSource; }

 protected:
  void HandleWake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  eng::Seq<> ChangeMusic(std::string clip);
  void ApplyMusicSwitch();
  std::unique_ptr<AudioManagerModel> model_;
  AudioSource* _bgmSource = nullptr;
  AudioSource* _loopSoundSource = nullptr;
  eng::SeqHandle music_;
  int switchId_ = 0;
};

}  // namespace tf
