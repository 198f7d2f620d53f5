// Synthesises the game's sound effects and music loops into <asset dir>/Audio.
//
//   soundgen <asset dir>
//
// Everything is made from soft sine and triangle partials with short attacks (no clicks)
// and exponential decays, kept in major pentatonic keys so overlapping effects never clash.
// The output is deterministic: the same source always writes the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// MIDI note number to frequency.
double Hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

struct Buffer {
  std::vector<float> s;
  bool loop = false;  // a music loop: what runs past the end wraps to the start
  explicit Buffer(double seconds, bool looping = false) : s((size_t)(seconds * kRate), 0.f), loop(looping) {}
  void Add(long i, float v) {
    if (loop) {
      long n = (long)s.size();
      s[((i % n) + n) % n] += v;
    } else if (i >= 0 && i < (long)s.size()) {
      s[i] += v;
    }
  }
};

// Deterministic noise (xorshift), so builds are reproducible.
struct Noise {
  uint32_t x = 2463534242u;
  float Next() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return (float)((x & 0xffffff) / (double)0xffffff * 2.0 - 1.0);
  }
};

enum class Wave { Sine, Triangle, Bell, Pluck, Soft };

// One partial shape per wave; all band-limited enough at these pitches to stay mellow.
double Shape(Wave w, double ph) {
  switch (w) {
    case Wave::Sine: return std::sin(ph);
    case Wave::Triangle: return 2.0 / kPi * std::asin(std::sin(ph));
    case Wave::Bell: return std::sin(ph) + 0.35 * std::sin(2.76 * ph) + 0.15 * std::sin(5.4 * ph);
    case Wave::Pluck: return std::sin(ph) + 0.3 * std::sin(2 * ph) + 0.12 * std::sin(3 * ph);
    case Wave::Soft: return std::sin(ph) + 0.18 * std::sin(2 * ph);
  }
  return 0;
}

struct Note {
  double start = 0;     // seconds
  double length = 0.2;  // seconds until the release begins
  double f0 = 440, f1 = 0;  // start and end frequency (f1 = 0: no glide)
  double amp = 0.3;
  Wave wave = Wave::Sine;
  double attack = 0.005;
  double decay = 6.0;    // exponential decay rate while held (per second)
  double release = 0.08;
  double vibrato = 0;    // depth in semitones
};

void Play(Buffer& b, const Note& n) {
  const double total = n.length + n.release;
  const long first = (long)(n.start * kRate);
  const long count = (long)(total * kRate);
  double ph = 0;
  for (long i = 0; i < count; ++i) {
    double t = (double)i / kRate;
    double f = n.f1 > 0 ? n.f0 * std::pow(n.f1 / n.f0, std::min(1.0, t / std::max(1e-3, n.length))) : n.f0;
    if (n.vibrato > 0) f *= std::pow(2.0, n.vibrato * std::sin(2 * kPi * 5.5 * t) / 12.0);
    ph += 2 * kPi * f / kRate;
    double env = std::min(1.0, t / n.attack) * std::exp(-n.decay * std::min(t, n.length));
    if (t > n.length) env *= std::max(0.0, 1.0 - (t - n.length) / n.release);
    b.Add(first + i, (float)(n.amp * env * Shape(n.wave, ph)));
  }
}

// A breathy burst: noise through a one-pole low-pass whose cutoff sweeps from c0 to c1 (Hz).
void Hiss(Buffer& b, double start, double length, double amp, double c0, double c1, double decay, Noise& rng) {
  const long first = (long)(start * kRate);
  const long count = (long)(length * kRate);
  double y = 0, y2 = 0;
  for (long i = 0; i < count; ++i) {
    double t = (double)i / kRate;
    double c = c0 * std::pow(c1 / c0, t / length);
    double a = 1.0 - std::exp(-2 * kPi * c / kRate);
    y += a * (rng.Next() - y);
    y2 += a * (y - y2);  // two poles: softer than white noise
    double env = std::min(1.0, t / 0.004) * std::exp(-decay * t) * std::max(0.0, 1.0 - t / length);
    b.Add(first + i, (float)(amp * env * y2 * 2.5));
  }
}

// Simple feedback echo, to give short sounds a little room.
void Echo(Buffer& b, double delaySec, double feedback) {
  const size_t d = (size_t)(delaySec * kRate);
  const size_t n = b.s.size();
  if (d == 0 || d >= n) return;
  for (size_t i = d; i < n; ++i) b.s[i] += (float)(feedback * b.s[i - d]);
  // A loop's start hears the echoes of its end, so the seam stays smooth.
  if (b.loop)
    for (size_t i = 0; i < d; ++i) b.s[i] += (float)(feedback * b.s[n - d + i]);
}

// Peak-normalises to `peak` and fades the very end, so no clip ends on a click.
void Finish(Buffer& b, double peak) {
  float m = 0;
  for (float v : b.s) m = std::max(m, std::fabs(v));
  if (m > 0) {
    float g = (float)(peak / m);
    for (float& v : b.s) v *= g;
  }
  if (!b.loop) {
    size_t fade = std::min(b.s.size(), (size_t)(0.01 * kRate));
    for (size_t i = 0; i < fade; ++i) b.s[b.s.size() - 1 - i] *= (float)i / fade;
  }
}

bool WriteWav(const std::string& path, const Buffer& b) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const uint32_t dataBytes = (uint32_t)(b.s.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  std::vector<int16_t> pcm(b.s.size());
  for (size_t i = 0; i < b.s.size(); ++i) pcm[i] = (int16_t)std::lround(std::clamp(b.s[i], -1.f, 1.f) * 32767.f);
  std::fwrite(pcm.data(), 2, pcm.size(), f);
  bool ok = std::fflush(f) == 0;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) return false;
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

// ------------------------------------------------------------------ effects

Buffer Click() {
  Buffer b(0.12);
  Play(b, {0, 0.03, Hz(84), Hz(79), 0.5, Wave::Sine, 0.002, 30, 0.05});
  Play(b, {0.0, 0.02, Hz(96), 0, 0.12, Wave::Sine, 0.001, 60, 0.03});
  return b;
}

Buffer Fall() {
  Buffer b(0.25);
  Noise rng;
  // A soft wooden knock: low body, quick pitch drop, a touch of air.
  Play(b, {0, 0.06, Hz(67), Hz(55), 0.6, Wave::Soft, 0.002, 25, 0.1});
  Hiss(b, 0, 0.06, 0.15, 2500, 600, 40, rng);
  return b;
}

Buffer Arpeggio(std::vector<int> notes, double step, Wave w, double tail, double amp = 0.3, double decay = 4) {
  Buffer b(step * notes.size() + tail + 0.3);
  for (size_t i = 0; i < notes.size(); ++i)
    Play(b, {i * step, step + tail * (i + 1 == notes.size()), Hz(notes[i]), 0, amp, w, 0.004, decay, 0.2});
  Echo(b, 0.11, 0.25);
  return b;
}

Buffer Chord(double at, std::vector<int> notes, double length, Buffer b, Wave w = Wave::Soft, double amp = 0.18) {
  for (int n : notes) Play(b, {at, length, Hz(n), 0, amp, w, 0.01, 1.5, 0.4});
  return b;
}

Buffer LevelComplete() {
  Buffer b = Arpeggio({72, 76, 79, 84}, 0.11, Wave::Bell, 0.5);
  return Chord(0.44, {60, 64, 67}, 0.6, std::move(b));
}

Buffer GetStar() {
  Buffer b(0.7);
  Play(b, {0, 0.08, Hz(88), 0, 0.3, Wave::Bell, 0.002, 8, 0.3});
  Play(b, {0.07, 0.25, Hz(93), 0, 0.3, Wave::Bell, 0.002, 6, 0.3});
  Echo(b, 0.09, 0.3);
  return b;
}

Buffer StarWin(int stars) {
  std::vector<int> notes = {76, 79, 84};
  notes.resize(stars);
  std::vector<int> up = {72};
  up.insert(up.end(), notes.begin(), notes.end());
  Buffer b = Arpeggio(up, 0.12, Wave::Bell, 0.5, 0.3, 3);
  return b;
}

Buffer GameWin() {
  Buffer b(2.6);
  const int melody[] = {72, 76, 79, 84, 79, 84, 88};
  const double at[] = {0, 0.15, 0.3, 0.45, 0.75, 0.9, 1.05};
  for (int i = 0; i < 7; ++i) Play(b, {at[i], i == 6 ? 0.9 : 0.14, Hz(melody[i]), 0, 0.28, Wave::Pluck, 0.004, 3, 0.3});
  b = Chord(1.05, {60, 64, 67, 72}, 1.2, std::move(b), Wave::Soft, 0.14);
  Echo(b, 0.13, 0.25);
  return b;
}

Buffer FailedGame() {
  Buffer b(2.0);
  // A gentle descending phrase; sad but not harsh.
  const int melody[] = {67, 64, 62, 60};
  for (int i = 0; i < 4; ++i)
    Play(b, {i * 0.28, i == 3 ? 0.8 : 0.24, Hz(melody[i]), i == 3 ? Hz(59) : 0, 0.3, Wave::Triangle, 0.01, 2.5, 0.3,
             i == 3 ? 0.15 : 0});
  return Chord(0.84, {48, 55}, 0.9, std::move(b), Wave::Soft, 0.16);
}

Buffer BubblePop() {
  Buffer b(0.25);
  Play(b, {0, 0.07, Hz(70), Hz(94), 0.45, Wave::Sine, 0.002, 20, 0.04});
  return b;
}

Buffer CreateBooster() {
  Buffer b(0.6);
  Play(b, {0, 0.3, Hz(72), Hz(96), 0.25, Wave::Triangle, 0.01, 3, 0.15, 0.1});
  Play(b, {0.05, 0.3, Hz(79), Hz(103), 0.18, Wave::Sine, 0.01, 3, 0.15});
  Echo(b, 0.07, 0.3);
  return b;
}

Buffer LineMissile() {
  Buffer b(0.6);
  Noise rng;
  Hiss(b, 0, 0.45, 0.5, 600, 5000, 3, rng);
  Play(b, {0, 0.35, Hz(60), Hz(84), 0.2, Wave::Triangle, 0.01, 4, 0.1});
  return b;
}

Buffer MagicBall() {
  Buffer b(1.2);
  const int notes[] = {84, 88, 91, 96, 91, 88, 93, 100};
  for (int i = 0; i < 8; ++i) Play(b, {i * 0.06, 0.1, Hz(notes[i]), 0, 0.2, Wave::Bell, 0.002, 10, 0.3});
  Echo(b, 0.09, 0.4);
  return b;
}

Buffer Bomb() {
  Buffer b(0.9);
  Noise rng;
  // A round thump with a muffled rumble rather than a sharp crack.
  Play(b, {0, 0.25, Hz(45), Hz(28), 0.7, Wave::Sine, 0.003, 6, 0.3});
  Hiss(b, 0, 0.7, 0.6, 1800, 150, 5, rng);
  return b;
}

Buffer MahjongDestroy() {
  Buffer b(0.35);
  Noise rng;
  Play(b, {0, 0.05, Hz(86), 0, 0.3, Wave::Bell, 0.001, 25, 0.1});
  Play(b, {0.03, 0.05, Hz(91), 0, 0.22, Wave::Bell, 0.001, 25, 0.1});
  Hiss(b, 0, 0.08, 0.12, 6000, 2000, 30, rng);
  return b;
}

Buffer Pop2() {
  Buffer b(0.2);
  Play(b, {0, 0.05, Hz(76), Hz(88), 0.45, Wave::Sine, 0.002, 30, 0.05});
  return b;
}

Buffer CompleteGoal() { return Arpeggio({79, 84, 88}, 0.08, Wave::Bell, 0.3, 0.3, 5); }

Buffer Wow() {
  Buffer b(1.3);
  // A rising "ooh" of two soft voices with vibrato, then a shimmer.
  Play(b, {0, 0.6, Hz(64), Hz(71), 0.25, Wave::Soft, 0.08, 0.5, 0.4, 0.25});
  Play(b, {0, 0.6, Hz(68), Hz(76), 0.2, Wave::Soft, 0.08, 0.5, 0.4, 0.25});
  for (int i = 0; i < 4; ++i) Play(b, {0.5 + i * 0.07, 0.08, Hz(91 + i * 2), 0, 0.1, Wave::Bell, 0.002, 12, 0.2});
  return b;
}

Buffer Combo(int level) {
  // Each level sits a step higher and gains a note, so chains are heard climbing.
  std::vector<int> scale = {72, 74, 76, 79, 81, 84, 86, 88, 91};
  std::vector<int> notes(scale.begin() + (level - 2), scale.begin() + (level - 2) + level);
  return Arpeggio(notes, 0.06, Wave::Pluck, 0.25, 0.28, 6);
}

Buffer StartGame() {
  Buffer b = Arpeggio({67, 72, 76}, 0.1, Wave::Pluck, 0.2, 0.3, 4);
  return Chord(0.3, {60, 67, 72}, 0.4, std::move(b), Wave::Soft, 0.12);
}

Buffer ChestBroken() {
  Buffer b(0.9);
  Noise rng;
  Play(b, {0, 0.05, Hz(55), Hz(48), 0.5, Wave::Soft, 0.002, 20, 0.1});
  Hiss(b, 0, 0.12, 0.25, 3000, 800, 20, rng);
  for (int i = 0; i < 5; ++i) Play(b, {0.1 + i * 0.05, 0.06, Hz(86 + (i % 3) * 3), 0, 0.14, Wave::Bell, 0.002, 12, 0.2});
  Echo(b, 0.08, 0.3);
  return b;
}

// ------------------------------------------------------------------ music

struct Song {
  double bpm;
  int root;                            // MIDI note of the key
  std::vector<std::vector<int>> bars;  // chord per bar, as offsets from the root
  std::vector<int> melody;             // one entry per eighth note: scale degree, or -1 for a rest
  Wave lead;
  double leadAmp;
};

Buffer Music(const Song& song) {
  const double beat = 60.0 / song.bpm;
  const double bar = beat * 4;
  Buffer b(bar * song.bars.size(), true);
  const int penta[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
  for (size_t i = 0; i < song.bars.size(); ++i) {
    const auto& chord = song.bars[i];
    double t0 = i * bar;
    // Pad: the chord held for the bar, slow attack.
    for (int n : chord) Play(b, {t0, bar * 0.9, Hz(song.root + n), 0, 0.07, Wave::Soft, 0.25, 0.3, 0.35, 0.05});
    // Bass on beats 1 and 3.
    Play(b, {t0, beat * 1.5, Hz(song.root - 12 + chord[0]), 0, 0.22, Wave::Triangle, 0.01, 1.5, 0.2});
    Play(b, {t0 + 2 * beat, beat * 1.5, Hz(song.root - 12 + chord[0] + (chord.size() > 2 ? chord[2] - chord[0] : 7)), 0,
             0.18, Wave::Triangle, 0.01, 1.5, 0.2});
    // Plucked arpeggio in eighths.
    for (int k = 0; k < 8; ++k) {
      int n = chord[k % chord.size()] + (k >= 4 ? 12 : 0);
      Play(b, {t0 + k * beat / 2, beat / 2, Hz(song.root + 12 + n), 0, 0.06, Wave::Pluck, 0.003, 6, 0.1});
    }
    // Soft percussion: a muted tick on the off-beats.
    for (int k = 1; k < 8; k += 2) Play(b, {t0 + k * beat / 2, 0.02, Hz(100), 0, 0.025, Wave::Sine, 0.001, 80, 0.02});
  }
  for (size_t k = 0; k < song.melody.size(); ++k) {
    int d = song.melody[k];
    if (d < 0) continue;
    size_t len = 1;
    while (k + len < song.melody.size() && song.melody[k + len] == -2) ++len;  // -2 holds the note
    Play(b, {k * beat / 2, len * beat / 2 * 0.9, Hz(song.root + 12 + penta[d]), 0, song.leadAmp, song.lead, 0.01, 1.2,
             0.15, 0.08});
  }
  Echo(b, beat * 0.75, 0.22);
  return b;
}

Buffer HomeMusic() {
  // Calm: I - vi - IV - V twice, a slow pentatonic tune.
  Song s{84, 60,
         {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}},
         {4, -2, 3, 2, 3, -2, -2, -1, 5, -2, 4, 3, 4, -2, -2, -1, 3, -2, 2, 1, 2, -2, 4, -2, 3, -2, -2, -2, -1, -1, -1, -1,
          4, -2, 3, 2, 3, -2, 5, -2, 6, -2, 5, 4, 5, -2, -2, -1, 3, 4, 3, 2, 1, -2, 2, -2, 0, -2, -2, -2, -1, -1, -1, -1},
         Wave::Bell, 0.16};
  return Music(s);
}

Buffer InGameMusic() {
  // Livelier and lighter so it stays behind the effects: I - IV - vi - V.
  Song s{108, 62,
         {{0, 4, 7}, {5, 9, 12}, {9, 12, 16}, {7, 11, 14}, {0, 4, 7}, {5, 9, 12}, {9, 12, 16}, {7, 11, 14}},
         {0, 2, 3, 2, 4, -2, 3, -1, 5, 4, 3, 2, 3, -2, -1, -1, 2, 3, 4, 3, 5, -2, 4, -1, 3, 2, 1, 2, 0, -2, -1, -1,
          0, 2, 3, 2, 4, -2, 5, -1, 6, 5, 4, 5, 7, -2, -1, -1, 5, 4, 3, 4, 2, -2, 3, -1, 1, 2, 1, -2, 0, -2, -2, -1},
         Wave::Pluck, 0.13};
  return Music(s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen <asset dir>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(argv[1]) / "Audio";
  std::error_code ec;
  fs::create_directories(dir / "Music", ec);
  if (ec) {
    std::fprintf(stderr, "soundgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  struct Item {
    const char* name;
    std::function<Buffer()> make;
    double peak;
  };
  const std::vector<Item> items = {
      {"click_button", Click, 0.5},         {"fall", Fall, 0.55},
      {"level_complete", LevelComplete, 0.6}, {"get_star", GetStar, 0.55},
      {"star_win1", [] { return StarWin(1); }, 0.55}, {"star_win2", [] { return StarWin(2); }, 0.55},
      {"star_win3", [] { return StarWin(3); }, 0.6}, {"game_win", GameWin, 0.6},
      {"failed_game", FailedGame, 0.55},    {"bubble", BubblePop, 0.5},
      {"create_booster", CreateBooster, 0.55}, {"line_missile", LineMissile, 0.55},
      {"magic_ball", MagicBall, 0.55},      {"bomb", Bomb, 0.65},
      {"mahjong_destroy", MahjongDestroy, 0.5}, {"pop2", Pop2, 0.5},
      {"complete_goal", CompleteGoal, 0.55}, {"wow", Wow, 0.55},
      {"combo2", [] { return Combo(2); }, 0.55}, {"combo3", [] { return Combo(3); }, 0.55},
      {"combo4", [] { return Combo(4); }, 0.55}, {"combo5", [] { return Combo(5); }, 0.6},
      {"start_game", StartGame, 0.55},      {"chest_broken", ChestBroken, 0.55},
      {"Music/home_bgm", HomeMusic, 0.45},  {"Music/ingame_bgm", InGameMusic, 0.45},
  };
  int failures = 0;
  for (const auto& it : items) {
    Buffer b = it.make();
    Finish(b, it.peak);
    std::string path = (dir / (std::string(it.name) + ".wav")).string();
    if (!WriteWav(path, b)) {
      std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
