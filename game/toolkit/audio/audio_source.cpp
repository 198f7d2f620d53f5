/*
 * Turns one source's clip, loop, volume and mute settings into calls on the audio service. Play
 * takes one of three routes: the music stream, a looping voice that is remembered for stopping, or
 * a one-shot that is not tracked afterwards.
 */
#include "game/toolkit/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace tf {

eng::AudioService* AudioSource::Service() const {
  eng::Engine* e = eng::Engine::TryGet();
  return e ? e->Service<eng::AudioService>() : nullptr;
}

bool AudioSource::Play() {
  Stop();
  if (clip.empty()) return false;
  // Set before the service is looked up, so looping and music sources count as playing even with
  // no audio service.
  playing_ = true;
  eng::AudioService* s = Service();
  if (!s) return false;
  if (music_) {
    bool ok = s->PlayMusic(clip, loop);
    ApplyVolume();
    return ok;
  }
  if (loop) {
    voice_ = s->PlayVoice(clip, mute_ ? 0.f : volume_, true);
    // The voice number alone may be reused by a later sound, so Stop passes the ticket along with
    // it.
    ticket_ = s->VoiceTicket(voice_);
    return voice_ >= 0;
  }
  // A one-shot runs out by itself; nothing to stop later.
  bool ok = s->PlaySound(clip, mute_ ? 0.f : volume_);
  playing_ = false;
  return ok;
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  eng::AudioService* s = Service();
  if (!s) return;
  if (music_) {
    // The stream is stopped only while it plays this source's clip, which leaves other music
    // alone.
    if (s->currentMusic() == clip) s->StopMusic();
  } else if (voice_ >= 0) {
    s->StopVoice(voice_, ticket_);
    voice_ = -1;
  }
}

void AudioSource::SetVolume(float v) {
  volume_ = std::clamp(v, 0.f, 1.f);
  ApplyVolume();
}

void AudioSource::SetMute(bool m) {
  mute_ = m;
  ApplyVolume();
}

void AudioSource::ApplyVolume() {
  if (!music_ || !playing_) return;
  if (eng::AudioService* s = Service()) s->SetMusicVolume(mute_ ? 0.f : volume_);
}

}  // namespace tf
