#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/test_dirs.h"
#include "support/harness.h"

using namespace eng;

TEST(Synth, WavHeaderAndSamples) {
  auto tone = synth::Tone(880, 50, 0.5f, 22050);
  ASSERT_EQ(tone.size(), 1102u);
  // Starts and ends silent (no click), loud in the middle.
  EXPECT_EQ(tone.front(), 0);
  EXPECT_LT(std::abs(tone.back()), 200);
  int peak = 0;
  for (int16_t s : tone) peak = std::max(peak, std::abs((int)s));
  EXPECT_NEAR(peak, 16384, 300);
  auto wav = synth::EncodeWav(tone, 22050);
  ASSERT_EQ(wav.size(), 44 + tone.size() * 2);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVE", 4), 0);
  uint32_t rate, data;
  std::memcpy(&rate, wav.data() + 24, 4);
  std::memcpy(&data, wav.data() + 40, 4);
  EXPECT_EQ(rate, 22050u);
  EXPECT_EQ(data, tone.size() * 2);
}

TEST(Audio, HeadlessIsSilentAndNeverFails) {
  tf::test::Harness h;
  auto* audio = h.engine().Service<AudioService>();
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(audio->available());
  EXPECT_FALSE(audio->PlaySound("Audio/click"));
  EXPECT_FALSE(audio->PlayMusic("Audio/theme"));
  EXPECT_FALSE(audio->isMusicPlaying());
  EXPECT_FALSE(audio->RegisterClip("beep", synth::EncodeWav(synth::Tone(440, 10))));
  audio->StopMusic(1);
  audio->StopAllSounds();
  EXPECT_EQ(audio->playingSounds(), 0);
  h.Step();
}

// SDL's dummy driver plays into nothing at real speed: enough to check the bookkeeping.
TEST(Audio, PlaysClipsAndMusicOnADevice) {
  tf::test::TempDir dir;
  AudioService::Options o;
  o.driver = "dummy";
  o.channels = 2;
  AudioService audio(nullptr, o);
  if (!audio.available()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  EXPECT_TRUE(audio.RegisterClip("beep", synth::EncodeWav(synth::Tone(440, 500))));
  EXPECT_FALSE(audio.RegisterClip("junk", {1, 2, 3, 4}));
  EXPECT_TRUE(audio.PlaySound("beep", 0.5f));
  EXPECT_TRUE(audio.PlaySound("beep"));
  // Both voices busy: the oldest gives way instead of the sound being dropped.
  EXPECT_TRUE(audio.PlaySound("beep"));
  EXPECT_EQ(audio.playingSounds(), 2);
  EXPECT_FALSE(audio.PlaySound("missing/clip"));
  audio.StopAllSounds();
  EXPECT_EQ(audio.playingSounds(), 0);

  std::string file = dir.path() + "/theme.wav";
  ASSERT_TRUE(synth::WriteWav(file, synth::Tone(220, 2000)));
  EXPECT_TRUE(audio.PlayMusic(file, true, 0.2f));
  EXPECT_TRUE(audio.isMusicPlaying());
  audio.SetMusicVolume(2);
  EXPECT_EQ(audio.musicVolume(), 1);
  audio.StopMusic(0.5f);  // fading out counts as stopped
  EXPECT_FALSE(audio.isMusicPlaying());
  EXPECT_FALSE(audio.PlayMusic(dir.path() + "/none.ogg"));
  std::string bad = dir.path() + "/bad.wav";
  { FILE* f = std::fopen(bad.c_str(), "wb"); std::fputs("not a sound", f); std::fclose(f); }
  EXPECT_FALSE(audio.PlaySound(bad));
  audio.SetMuted(true);
  EXPECT_FALSE(audio.PlaySound("beep"));
}

TEST(Audio, SourcesOwnTheirVoices) {
  tf::test::Harness h;
  auto* source = eng::Object::Create("Jukebox")->AddComponent<AudioSource>();
  source->clip = "beep";
  // Headless: silent, and says so.
  EXPECT_FALSE(source->Play());
  EXPECT_FALSE(source->isPlaying());

  AudioService::Options o;
  o.driver = "dummy";
  o.channels = 2;
  auto& audio = h.engine().AddService<AudioService>(nullptr, o);  // found by type from now on
  if (!audio.available()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  ASSERT_TRUE(audio.RegisterClip("beep", synth::EncodeWav(synth::Tone(440, 200))));
  source->loop = true;
  EXPECT_TRUE(source->Play());
  EXPECT_TRUE(source->isPlaying());
  // Other sounds take the other voice, then the oldest: this source's voice is reused and
  // the source knows it no longer plays.
  EXPECT_TRUE(audio.PlaySound("beep"));
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(audio.PlaySound("beep"));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->Play());
  // Stopping the source leaves the others alone.
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio.playingSounds(), 1);
  // Disabling (or destroying) the object stops it too.
  EXPECT_TRUE(source->Play());
  source->gameObject()->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
}

// A window start opens the device once its first picture is up: until then nothing waits for
// it and nothing plays; the music asked for meanwhile starts when it opens.
TEST(Audio, ADeferredDeviceOpensWhenAskedAndStartsTheMusicWantedMeanwhile) {
  tf::test::TempDir dir;
  std::string file = dir.path() + "/theme.wav";
  ASSERT_TRUE(synth::WriteWav(file, synth::Tone(220, 2000)));
  bool pictureUp = false;
  AudioService::Options o;
  o.driver = "dummy";
  o.openWhen = [&] { return pictureUp; };
  AudioService audio(nullptr, o);
  EXPECT_TRUE(audio.opening());
  EXPECT_FALSE(audio.available());
  EXPECT_FALSE(audio.PlaySound(file)) << "a sound before the device is open is dropped";
  EXPECT_FALSE(audio.PlayMusic(dir.path() + "/first.wav"));
  EXPECT_FALSE(audio.PlayMusic(file, true));
  EXPECT_EQ(audio.currentMusic(), file) << "the last music asked for is the one kept";
  EXPECT_FALSE(audio.RegisterClip("beep", synth::EncodeWav(synth::Tone(440, 500))));
  audio.SetMusicVolume(0.5f);
  audio.OnEndOfFrame();
  EXPECT_TRUE(audio.opening()) << "no picture yet";
  pictureUp = true;
  audio.OnEndOfFrame();
  EXPECT_FALSE(audio.opening());
  if (!audio.available()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  EXPECT_TRUE(audio.isMusicPlaying());
  EXPECT_EQ(audio.musicVolume(), 0.5f);
  EXPECT_TRUE(audio.PlaySound("beep")) << "a clip registered while waiting is playable";
}

// Without any device the deferred open fails as an immediate one does: a clear warning, then
// silence; and a start whose picture never comes still opens it after a while.
TEST(Audio, ADeferredDeviceThatCannotOpenWarnsOnceAndStaysSilent) {
  AudioService::Options o;
  o.driver = "no-such-driver";
  o.openWhen = [] { return false; };
  AudioService audio(nullptr, o);
  EXPECT_FALSE(audio.PlayMusic("Audio/none"));
  tftest::LogCapture log;
  for (int i = 0; i < AudioService::kMaxDeferredFrames && audio.opening(); ++i) audio.OnEndOfFrame();
  EXPECT_FALSE(audio.opening());
  EXPECT_FALSE(audio.available());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("sound is off"), std::string::npos) << log.lines[0];
  EXPECT_FALSE(audio.PlaySound("Audio/none"));
  EXPECT_FALSE(audio.isMusicPlaying());
}
