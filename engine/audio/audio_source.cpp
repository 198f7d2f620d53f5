/*
 * Plays a component's clip through the engine's AudioService, keeping the voice number and ticket
 * of the last start so later calls address that sound; without an engine or service nothing
 * sounds.
 */
#include "engine/audio/audio_source.h"

namespace eng {

static AudioService* Audio() {
  Engine* e = Engine::TryGet();
  return e ? e->Service<AudioService>() : nullptr;
}

void AudioSource::SetVolume(float v) {
  volume_ = v < 0 ? 0 : v > 1 ? 1 : v;
  if (auto* a = Audio()) a->SetVoiceVolume(voice_, ticket_, volume_);
}

bool AudioSource::Play() {
  auto* a = Audio();
  if (!a) return false;
  // Must come before voice_ and ticket_ are overwritten, or a looping sound could no longer be
  // stopped from here.
  a->StopVoice(voice_, ticket_);
  voice_ = a->PlayVoice(clip, volume_, loop);
  ticket_ = voice_ >= 0 ? a->VoiceTicket(voice_) : 0;
  return voice_ >= 0;
}

bool AudioSource::PlayOneShot(const std::string& other, float scale) {
  auto* a = Audio();
  // With volume_ 0.5 and scale 0.5 this asks for 0.25; the voice isn't kept, so Stop doesn't reach
  // it.
  return a && a->PlaySound(other, volume_ * scale);
}

void AudioSource::Stop() {
  if (auto* a = Audio()) a->StopVoice(voice_, ticket_);
  voice_ = -1;
  ticket_ = 0;
}

bool AudioSource::isPlaying() const {
  auto* a = Audio();
  return a && a->IsVoicePlaying(voice_, ticket_);
}

void AudioSource::Start() {
  if (playOnAwake) Play();
}

}  // namespace eng
