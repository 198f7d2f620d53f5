/*
 * Finds a clip by name and plays it as the single voice, stopping the previous one. The voice
 * number and its ticket are kept together, since stopping needs both.
 */
#include "game/board/sound_manager.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace tf {

namespace {
eng::AudioService* Audio() {
  eng::Engine* e = eng::Engine::TryGet();
  return e ? e->Service<eng::AudioService>() : nullptr;
}
}  // namespace

bool SoundManager::PlaySound(const std::string& name) {
  // Before Start the table has not been copied yet; look in the one set up.
  const std::vector<AudioClipDic>& table = audioClips.empty() ? audioClipDics : audioClips;
  for (const AudioClipDic& d : table) {
    if (d.name != name) continue;
    // The first entry with the name decides, and an empty clip leaves the current sound playing.
    if (d.audioClip.empty()) return false;
    eng::AudioService* a = Audio();
    if (a && voice_ >= 0) a->StopVoice(voice_, ticket_);
    voice_ = -1;
    // Recorded even when there is no audio service.
    current_ = d.audioClip;
    if (a) {
      voice_ = a->PlayVoice(d.audioClip, 1.f, false);
      if (voice_ >= 0) ticket_ = a->VoiceTicket(voice_);
    }
    return true;
  }
  return false;
}

void SoundManager::OnDestroy() {
  if (eng::AudioService* a = Audio(); a && voice_ >= 0) a->StopVoice(voice_, ticket_);
  voice_ = -1;
}

}  // namespace tf
