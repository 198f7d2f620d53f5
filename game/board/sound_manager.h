#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/singleton.h"

namespace tf {

// One named clip of the sound manager's table.
struct AudioClipDic {
  std::string name;
  std::string audioClip;  // resource path ("Audio/bomb"); empty for no clip
};

// Plays clips by name on its one source: a new clip replaces the one playing.
class SoundManager : public MonoSingleton<SoundManager> {
 public:
  std::vector<AudioClipDic> audioClipDics;  // the table as set up
  std::vector<AudioClipDic> audioClips;     // its copy, made when it starts

  // Whether a clip was put on the source (it is silent without a sound device).
  bool PlaySound(const std::string& name);
  // The clip on the source now ("" before any).
  const std::string& currentClip() const { return current_; }

 protected:
  void Start() override { audioClips = audioClipDics; }
  void OnDestroy() override;

 private:
  std::string current_;
  int voice_ = -1;
  uint64_t ticket_ = 0;
};

}  // namespace tf
