/*
 * Plays sound effects and music through SDL_mixer, and builds test tones as 16-bit WAV data. The
 * device opens in the constructor, or at the end of a later frame when a condition is given; until
 * then clips and the last requested track are held and replayed once it is open. Without a device,
 * play requests fail quietly with false or -1. Effects are cached by name in one map that files
 * and registered clips share, and a playing voice is addressed by its channel plus a ticket, since
 * channels are reused.
 */
#include "engine/audio/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/resources/resources.h"

namespace eng {

namespace {
// Clamps to 0..1 before scaling to the mixer's 0..128, so 0.25 gives 32 and 1.7 gives 128.
int ToMix(float v) { return (int)std::lround((v < 0 ? 0 : v > 1 ? 1 : v) * MIX_MAX_VOLUME); }
}  // namespace

AudioService::AudioService(Resources* resources, Options options) : resources_(resources), options_(std::move(options)) {
  if (!options_.open) return;
  if (options_.openWhen) {
    deferred_ = true;
    return;
  }
  Open();
}

// Opens the device once the condition holds, or after kMaxDeferredFrames frames if it never does.
void AudioService::OnEndOfFrame() {
  if (!deferred_) return;
  if (!options_.openWhen() && ++deferredFrames_ < kMaxDeferredFrames) return;
  // Cleared before the replay below, because RegisterClip and PlayMusic would otherwise queue
  // their requests again.
  deferred_ = false;
  Open();
  std::optional<WantedMusic> music = std::move(wantedMusic_);
  // A moved-from optional still counts as holding a value, so it has to be reset.
  wantedMusic_.reset();
  auto clips = std::move(pendingClips_);
  pendingClips_.clear();
  if (!open_) return;
  for (const auto& [name, bytes] : clips) RegisterClip(name, bytes);
  if (music) PlayMusic(music->path, music->loop, music->fadeIn);
}

void AudioService::Open() {
  if (!options_.driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, options_.driver.c_str());
  int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (!options_.driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // asked once, not for later starts
  if (rc != 0) {
    Log::Warning(std::string("no audio device, sound is off: ") + SDL_GetError());
    return;
  }
  // Set before the mixer is tried, so the destructor shuts the audio subsystem down even if the
  // mixer failed to open.
  initedAudio_ = true;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(options_.frequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Warning(std::string("audio could not open, sound is off: ") + Mix_GetError());
    return;
  }
  open_ = true;
  Mix_AllocateChannels(options_.channels);
  channelStart_.assign(options_.channels, 0);
}

AudioService::~AudioService() {
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Chunks and music are freed while the mixer is still open; entries of sounds that failed to
    // load are null, which Mix_FreeChunk accepts.
    for (auto& [k, c] : chunks_) Mix_FreeChunk(c);
    for (auto& [k, m] : music_) Mix_FreeMusic(m);
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (initedAudio_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Last SDL user gone: let SDL free its own bookkeeping too.
    if (SDL_WasInit(0) == 0) SDL_Quit();
  }
}

// An existing file wins over the resource lookup. The error_code overload keeps a bad path from
// throwing, and an empty result means not found.
std::string AudioService::ResolvePath(const std::string& path) const {
  if (path.empty()) return {};
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) return path;
  Resources* r = resources_;
  if (!r)
    if (Engine* e = Engine::TryGet()) r = e->Service<Resources>();
  return r ? r->FindAudioFile(path) : std::string{};
}

// Looks the name up in the cache first, so a clip registered under it plays without any file. The
// cache owns the returned chunk.
Mix_Chunk* AudioService::Chunk(const std::string& path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  std::string file = ResolvePath(path);
  if (file.empty()) {
    Log::Warning("sound not found: " + path);
    chunks_[path] = nullptr;  // asked once, warned once
    return nullptr;
  }
  Mix_Chunk* c = nullptr;
  // The stream stays ours: the mixer does not free it on every failure path.
  if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
    c = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
  }
  if (!c) Log::Warning("sound could not be read: " + file + " (" + Mix_GetError() + ")");
  chunks_[path] = c;
  return c;
}

bool AudioService::RegisterClip(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (deferred_) {
    // Decoded once the device is open (the mixer converts to its format). False: it is not
    // playable yet.
    pendingClips_.emplace_back(name, bytes);
    return false;
  }
  if (!open_) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), (int)bytes.size());
  Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!c) {
    Log::Warning("sound '" + name + "' could not be decoded: " + Mix_GetError());
    return false;
  }
  if (auto it = chunks_.find(name); it != chunks_.end() && it->second) {
    // Voices still playing the old chunk must stop before its samples are freed.
    for (int ch = 0; ch < options_.channels; ++ch)
      if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
    Mix_FreeChunk(it->second);
  }
  chunks_[name] = c;
  return true;
}

bool AudioService::Preload(const std::string& path) { return open_ && Chunk(path) != nullptr; }

// Returns the channel, or -1 when nothing plays. Callers that keep the channel should also keep
// VoiceTicket(channel), as a later sound may take it over.
int AudioService::PlayVoice(const std::string& path, float volume, bool loop) {
  if (!open_ || muted_) return -1;
  Mix_Chunk* c = Chunk(path);
  if (!c) return -1;
  int loops = loop ? -1 : 0;
  int ch = Mix_PlayChannel(-1, c, loops);
  if (ch < 0) {
    // Every voice is busy: the one that started first gives way.
    int oldest = 0;
    // The smallest ticket is the earliest start: with tickets 7, 3, 9, channel 1 is cut off.
    for (int i = 1; i < (int)channelStart_.size(); ++i)
      if (channelStart_[i] < channelStart_[oldest]) oldest = i;
    Mix_HaltChannel(oldest);
    ch = Mix_PlayChannel(oldest, c, loops);
    if (ch < 0) return -1;
  }
  if (ch < (int)channelStart_.size()) channelStart_[ch] = ++playCounter_;
  Mix_Volume(ch, ToMix(volume * soundVolume_));
  return ch;
}

uint64_t AudioService::VoiceTicket(int voice) const {
  return voice >= 0 && voice < (int)channelStart_.size() ? channelStart_[voice] : 0;
}

// A reused channel carries a newer ticket, so an old handle no longer matches and cannot stop or
// change another sound. Ticket 0 marks a channel that has not played yet.
bool AudioService::IsVoicePlaying(int voice, uint64_t ticket) const {
  return open_ && ticket != 0 && VoiceTicket(voice) == ticket && Mix_Playing(voice);
}

void AudioService::StopVoice(int voice, uint64_t ticket) {
  if (IsVoicePlaying(voice, ticket)) Mix_HaltChannel(voice);
}

void AudioService::SetVoiceVolume(int voice, uint64_t ticket, float volume) {
  if (IsVoicePlaying(voice, ticket)) Mix_Volume(voice, ToMix(volume * soundVolume_));
}

void AudioService::StopAllSounds() {
  if (open_) Mix_HaltChannel(-1);
}

int AudioService::playingSounds() const { return open_ ? Mix_Playing(-1) : 0; }

bool AudioService::PlayMusic(const std::string& path, bool loop, float fadeIn) {
  if (deferred_) {
    // It starts as soon as the device is open (a missing file is reported then). False:
    // nothing plays yet.
    wantedMusic_ = WantedMusic{path, loop, fadeIn};
    musicPath_ = path;
    return false;
  }
  if (!open_) return false;
  Mix_Music* m = nullptr;
  if (auto it = music_.find(path); it != music_.end()) {
    m = it->second;
  } else {
    // The new track is loaded before the current one is halted, so a missing or unreadable file
    // leaves the music playing. Failures are not cached here, unlike for effects, and are tried
    // again on the next call.
    std::string file = ResolvePath(path);
    if (file.empty()) {
      Log::Warning("music not found: " + path);
      return false;
    }
    m = Mix_LoadMUS(file.c_str());
    if (!m) {
      Log::Warning("music could not be read: " + file + " (" + Mix_GetError() + ")");
      return false;
    }
    music_[path] = m;
  }
  Mix_HaltMusic();
  ApplyMusicVolume();
  // For music the mixer counts total plays, so 1 is once; for channels it counts repeats, where 0
  // is once.
  int loops = loop ? -1 : 1;
  int rc = fadeIn > 0 ? Mix_FadeInMusic(m, loops, (int)(fadeIn * 1000)) : Mix_PlayMusic(m, loops);
  if (rc != 0) {
    Log::Warning(std::string("music could not start: ") + Mix_GetError());
    return false;
  }
  currentMusic_ = m;
  musicPath_ = path;
  return true;
}

void AudioService::StopMusic(float fadeOut) {
  if (deferred_) {
    // Drops the queued track, which would otherwise start when the device opens.
    wantedMusic_.reset();
    musicPath_.clear();
  }
  if (!open_) return;
  if (fadeOut > 0 && Mix_PlayingMusic()) Mix_FadeOutMusic((int)(fadeOut * 1000));
  else Mix_HaltMusic();
  musicPath_.clear();
}

void AudioService::PauseMusic() {
  if (open_) Mix_PauseMusic();
}
void AudioService::ResumeMusic() {
  if (open_) Mix_ResumeMusic();
}

bool AudioService::isMusicPlaying() const {
  // The mixer reports paused music as playing, so that is checked separately; a track fading out
  // already counts as stopped.
  return open_ && Mix_PlayingMusic() && !Mix_PausedMusic() && Mix_FadingMusic() != MIX_FADING_OUT;
}

void AudioService::ApplyMusicVolume() {
  if (open_) Mix_VolumeMusic(muted_ ? 0 : ToMix(musicVolume_));
}

void AudioService::SetMusicVolume(float v) {
  musicVolume_ = v < 0 ? 0 : v > 1 ? 1 : v;
  ApplyMusicVolume();
}

// Effects are cut and do not come back, while music runs on at volume 0 and is heard again from
// wherever it has got to.
void AudioService::SetMuted(bool m) {
  muted_ = m;
  if (m) StopAllSounds();
  ApplyMusicVolume();
}

void AudioService::OnPause(bool paused) {
  if (!open_) return;
  // Backgrounded: nothing keeps playing.
  if (paused) {
    Mix_Pause(-1);
    // Only music that was running is marked, so a track the game had paused itself stays paused on
    // return.
    if (Mix_PlayingMusic() && !Mix_PausedMusic()) {
      Mix_PauseMusic();
      pausedByApp_ = true;
    }
  } else {
    Mix_Resume(-1);
    if (pausedByApp_) Mix_ResumeMusic();
    pausedByApp_ = false;
  }
}

void AudioService::OnQuit() {
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
}

// ---- synthesiser

namespace synth {

std::vector<int16_t> Tone(float hz, float ms, float volume, int rate) {
  int n = std::max(1, (int)(rate * ms / 1000.f));
  std::vector<int16_t> out(n);
  // With rate 44100 and 100 ms, n is 4410 and the ramp is min(1102, 220) = 220 samples. The n / 4
  // limit keeps short tones from being all ramp.
  int ramp = std::max(1, std::min(n / 4, rate / 200));  // 5 ms, so it does not click
  const float twoPi = 6.28318530718f;
  for (int i = 0; i < n; ++i) {
    float env = std::min({1.f, (float)i / ramp, (float)(n - 1 - i) / ramp});
    out[i] = (int16_t)std::lround(std::sin(twoPi * hz * i / rate) * env * volume * 32767.f);
  }
  return out;
}

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& s, int rate) {
  std::vector<uint8_t> b;
  b.reserve(44 + s.size() * 2);
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff); };
  auto u16 = [&](uint16_t v) { b.push_back(v & 0xff); b.push_back(v >> 8); };
  auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back((uint8_t)t[i]); };
  uint32_t data = (uint32_t)s.size() * 2;
  // Mono 16-bit PCM, little-endian. The RIFF size leaves out its own first 8 bytes: 1000 samples
  // give 2000 data bytes, a size field of 2036 and 2044 bytes in all.
  tag("RIFF"); u32(36 + data); tag("WAVE");
  tag("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  tag("data"); u32(data);
  for (int16_t v : s) u16((uint16_t)v);
  return b;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
  std::vector<uint8_t> bytes = EncodeWav(samples, rate);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    Log::Error("could not write " + path);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so the file is closed even after a short write; it can
  // also report a failed flush.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) Log::Error("could not write " + path);
  return ok;
}

}  // namespace synth
}  // namespace eng
