#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class Resources;

// Music and sound effects on SDL2_mixer. Clips are found by resource path ("Audio/click")
// through the resources service (WAV or OGG) or by file path, and kept once loaded.
// Without an audio device (headless runs, CI, a machine without sound) everything is silent:
// play calls return false, nothing reports playing, and nothing fails.
class AudioService : public EngineService {
 public:
  struct Options {
    bool open = true;        // false: silent from the start
    std::string driver;      // SDL audio driver to ask for ("" = SDL's choice)
    int channels = 16;       // one-shot voices
    int frequency = 44100;
    // When set, the device opens at the end of the first frame for which this holds (a window
    // start: once its first picture is up, so opening the sound system never delays it), or
    // after kMaxDeferredFrames frames. Until then nothing plays and play calls return false:
    // sounds are dropped, while the music last asked for (and clips registered) are kept for
    // when the device opens.
    std::function<bool()> openWhen;
  };
  static constexpr int kMaxDeferredFrames = 120;
  explicit AudioService(Resources* resources = nullptr) : AudioService(resources, Options{}) {}
  AudioService(Resources* resources, Options options);
  ~AudioService() override;

  bool available() const { return open_; }
  // Not open yet, waiting for Options::openWhen.
  bool opening() const { return deferred_; }

  // Music: one stream at a time.
  bool PlayMusic(const std::string& path, bool loop = true, float fadeInSeconds = 0);
  void StopMusic(float fadeOutSeconds = 0);
  void PauseMusic();
  void ResumeMusic();
  bool isMusicPlaying() const;
  const std::string& currentMusic() const { return musicPath_; }
  void SetMusicVolume(float v);
  float musicVolume() const { return musicVolume_; }

  // One-shot sounds on a pool of voices; the oldest is reused when all are busy.
  bool PlaySound(const std::string& path, float volume = 1) { return PlayVoice(path, volume, false) >= 0; }
  // A sound on a voice of its own: the voice's number, or -1 when nothing plays. A looping
  // voice plays until stopped.
  int PlayVoice(const std::string& path, float volume, bool loop);
  // Whether that voice still plays what PlayVoice started on it.
  bool IsVoicePlaying(int voice, uint64_t ticket) const;
  uint64_t VoiceTicket(int voice) const;
  void StopVoice(int voice, uint64_t ticket);
  void SetVoiceVolume(int voice, uint64_t ticket, float volume);
  void StopAllSounds();
  int playingSounds() const;
  void SetSoundVolume(float v) { soundVolume_ = v < 0 ? 0 : v > 1 ? 1 : v; }
  float soundVolume() const { return soundVolume_; }
  void SetMuted(bool m);
  bool muted() const { return muted_; }

  // A clip from bytes in memory (a synthesised WAV), playable under `name`.
  bool RegisterClip(const std::string& name, const std::vector<uint8_t>& wavBytes);
  // Loads (or finds) a clip; false when missing or unreadable.
  bool Preload(const std::string& path);
  // Resolved file of a resource path ("" when there is none).
  std::string ResolvePath(const std::string& path) const;

  void OnPause(bool paused) override;
  void OnQuit() override;
  void OnEndOfFrame() override;

 private:
  void Open();
  Mix_Chunk* Chunk(const std::string& path);
  void ApplyMusicVolume();
  Resources* resources_;
  Options options_;
  bool open_ = false, initedAudio_ = false, muted_ = false, pausedByApp_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<std::string, Mix_Music*> music_;
  Mix_Music* currentMusic_ = nullptr;
  std::string musicPath_;
  float musicVolume_ = 1, soundVolume_ = 1;
  std::vector<uint64_t> channelStart_;
  uint64_t playCounter_ = 0;
  // While the device waits to open: the music asked for, and clips registered meanwhile.
  bool deferred_ = false;
  int deferredFrames_ = 0;
  struct WantedMusic {
    std::string path;
    bool loop = true;
    float fadeIn = 0;
  };
  std::optional<WantedMusic> wantedMusic_;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> pendingClips_;
};

// A tiny synthesiser for sounds in tests, tools and the demo.
namespace synth {
// A sine tone with a short attack and release, mono 16-bit.
std::vector<int16_t> Tone(float frequencyHz, float milliseconds, float volume = 0.5f, int sampleRate = 22050);
// A RIFF WAV file's bytes for mono 16-bit samples.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate = 22050);
// Writes the file; false (logged) when it cannot.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate = 22050);
}  // namespace synth

}  // namespace eng
