#pragma once
#include <string>

#include "engine/audio/audio.h"

namespace eng {

// A sound that belongs to an object: a clip with a volume that can loop, started on demand or
// when the object wakes, and stopped when the object goes away.
class AudioSource : public Component {
 public:
  std::string clip;  // resource path ("Audio/click") or file
  bool loop = false;
  bool playOnAwake = false;

  float volume() const { return volume_; }
  void SetVolume(float v);
  // False (and silent) without an audio device or when the clip is missing.
  bool Play();
  // Plays another clip once without interrupting this source's own.
  bool PlayOneShot(const std::string& otherClip, float volumeScale = 1);
  void Stop();
  bool isPlaying() const;

 protected:
  void Start() override;
  void OnDisable() override { Stop(); }

 private:
  float volume_ = 1;
  int voice_ = -1;
  uint64_t ticket_ = 0;
};

}  // namespace eng
