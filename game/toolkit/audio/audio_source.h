#pragma once
#include <cstdint>
#include <string>

#include "engine/core/object.h"

namespace eng {
class AudioService;
}

namespace tf {

// One voice of the game: a clip (resource path), looping, volume and mute. A music source
// drives the single music stream; others play one-shot or looping sound voices. What it
// plays is tracked here whether or not a sound device is there to hear it.
class AudioSource : public eng::Component {
 public:
  explicit AudioSource(bool music = false) : music_(music) {}

  std::string clip;
  bool loop = false;

  // Starts the clip from the beginning; false when nothing could be heard (no clip, no
  // device, muted voices still count as playing).
  bool Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  bool isMusic() const { return music_; }

  float volume() const { return volume_; }
  void SetVolume(float v);
  bool mute() const { return mute_; }
  void SetMute(bool m);

 protected:
  void OnDestroy() override { Stop(); }

 private:
  eng::AudioService* Service() const;
  void ApplyVolume();
  bool music_;
  bool playing_ = false;
  float volume_ = 1;
  bool mute_ = false;
  int voice_ = -1;
  uint64_t ticket_ = 0;  // tells our voice from a later sound that reused it
};

}  // namespace tf
