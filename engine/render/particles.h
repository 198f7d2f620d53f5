#pragma once
#include <random>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/world.h"

namespace eng {

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 10;
};

enum class ParticleStopAction { None, Disable, Destroy };

// Particles for blasts, fireworks and ice breaks: burst and continuous emission, each
// particle with its own lifetime, speed, size and colour over its life. Simulated in game time.
class ParticleSystem : public WorldRenderer {
 public:
  // Emission.
  float duration = 1.f;         // one cycle, seconds
  bool looping = false;
  bool playOnAwake = true;
  float startDelay = 0;
  float rateOverTime = 0;       // particles a second while playing
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;
  ParticleStopAction stopAction = ParticleStopAction::None;
  bool worldSpace = true;       // particles stay where they were born; else they follow the object
  bool useUnscaledTime = false;

  // Each new particle (ranges are picked uniformly).
  float startLifetimeMin = 1, startLifetimeMax = 1;
  float startSpeedMin = 1, startSpeedMax = 1;
  float startSizeMin = 0.1f, startSizeMax = 0.1f;      // world units
  float startRotationMin = 0, startRotationMax = 0;    // degrees
  float angularVelocityMin = 0, angularVelocityMax = 0;  // degrees a second
  Color startColor = Color::White();
  Color startColorAlt = Color::White();  // each particle picks between the two
  float direction = 90;    // degrees, 0 = +x, 90 = up
  float spread = 360;      // full angle of the emission cone
  float shapeRadius = 0;   // born anywhere within this circle around the object

  // Over each particle's life (0 = birth, 1 = death).
  Vec2 gravity{0, 0};       // world units a second squared
  float drag = 0;           // fraction of speed lost a second
  float sizeOverLifeStart = 1, sizeOverLifeEnd = 1;   // multiplies the start size
  Color colorOverLifeStart = Color::White(), colorOverLifeEnd = Color::White();  // multiplies

  SpritePtr sprite;  // null draws solid squares

  void Play();
  // Stops emitting; the living particles finish (or vanish with clear).
  void Stop(bool clear = false);
  void Clear();
  void Emit(int count);
  // Advances by seconds (Update does this with the frame time).
  void Simulate(float dt);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && !stopped_; }
  // Playing or any particle still alive.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return (int)particles_.size(); }
  // Reseeds its own generator (particles never draw from the game's random numbers).
  void Seed(uint32_t s) { rng_.seed(s); }

  struct Particle {
    Vec2 pos, vel;
    float age = 0, lifetime = 1, size = 0.1f, rotation = 0, spin = 0;
    Color color;
  };
  const std::vector<Particle>& particles() const { return particles_; }

  void Render(const RenderView& view) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  float Rand(float a, float b);
  void Spawn();
  void Finish();

  std::vector<Particle> particles_;
  std::mt19937 rng_;
  bool playing_ = false;
  bool stopped_ = false;  // emission stopped, particles draining
  float cycleTime_ = 0;   // time into the current cycle, after the delay
  float delayLeft_ = 0;
  float emitDebt_ = 0;
  size_t nextBurst_ = 0;
  bool finished_ = false;
};

}  // namespace eng
