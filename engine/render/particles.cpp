/*
 * Emits, moves and draws short-lived particles. Play arms a cycle, and each Update passes the
 * frame time to Simulate, which ages the living particles, drops the dead and then emits bursts
 * and rate-based ones through Emit and Spawn. Emission ends through Stop or at the end of a cycle
 * that does not loop; the system still counts as playing until the last particle is gone, when
 * Finish applies the stop action. Render only reads the particle list.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite_renderer.h"

namespace eng {

namespace {
uint32_t NextSeed() {
  static uint32_t s = 0x9e3779b9u;
  s = s * 1664525u + 1013904223u;
  return s;
}
}  // namespace

void ParticleSystem::Awake() { rng_.seed(NextSeed()); }

void ParticleSystem::OnEnable() {
  if (playOnAwake && !playing_) Play();
}

// An empty or reversed range returns a without drawing from the generator, so widening a fixed
// range shifts the random values that follow it for the same seed.
float ParticleSystem::Rand(float a, float b) {
  if (b <= a) return a;
  return std::uniform_real_distribution<float>(a, b)(rng_);
}

// Does nothing while emitting, but during draining it restarts the cycle and keeps the living
// particles. The sort matters because nextBurst_ only walks forward through the bursts.
void ParticleSystem::Play() {
  if (playing_ && !stopped_) return;
  playing_ = true;
  stopped_ = false;
  finished_ = false;
  cycleTime_ = 0;
  delayLeft_ = startDelay;
  emitDebt_ = 0;
  nextBurst_ = 0;
  std::sort(bursts.begin(), bursts.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

void ParticleSystem::Stop(bool clear) {
  if (!playing_) {
    if (clear) Clear();
    return;
  }
  // playing_ stays true here; the stop action waits for a later Simulate with a positive step that
  // finds no particles left.
  stopped_ = true;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Spawn() {
  if ((int)particles_.size() >= std::max(0, maxParticles)) return;
  Particle p;
  float ang = (direction + Rand(-spread * 0.5f, spread * 0.5f)) * kDegToRad;
  float speed = Rand(startSpeedMin, startSpeedMax);
  Vec2 dir{std::cos(ang), std::sin(ang)};
  Vec2 origin{0, 0};
  if (shapeRadius > 0) {
    // The square root spreads births evenly over the disc: a draw of 0.25 gives half the radius,
    // which encloses a quarter of the area.
    float r = shapeRadius * std::sqrt(Rand(0, 1)), a = Rand(0, 2 * 3.14159265f);
    origin = {r * std::cos(a), r * std::sin(a)};
  }
  if (worldSpace && object()) {
    Affine m = object()->WorldMatrix();
    Vec3 w = m.Apply(Vec3(origin));
    origin = {w.x, w.y};
    // Direction turns with the object, speed does not scale with it.
    Vec2 d = m.ApplyVector(dir);
    dir = d.Length() > 1e-6f ? d / d.Length() : dir;
  }
  p.pos = origin;
  p.vel = dir * speed;
  // The floor keeps age / lifetime in Render from dividing by zero.
  p.lifetime = std::max(1e-3f, Rand(startLifetimeMin, startLifetimeMax));
  p.size = Rand(startSizeMin, startSizeMax);
  p.rotation = Rand(startRotationMin, startRotationMax);
  p.spin = Rand(angularVelocityMin, angularVelocityMax);
  p.color = Lerp(startColor, startColorAlt, Rand(0, 1));
  particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Age and move the living ones first, so one emitted this step starts at age zero.
  float keep = drag > 0 ? std::max(0.f, 1.f - drag * dt) : 1.f;
  for (auto& p : particles_) {
    p.age += dt;
    p.vel = (p.vel + gravity * dt) * keep;
    p.pos = p.pos + p.vel * dt;
    p.rotation += p.spin * dt;
  }
  // Removing the dead before emitting frees their places under maxParticles.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (playing_ && !stopped_) {
    float t = dt;
    if (delayLeft_ > 0) {
      float used = std::min(delayLeft_, t);
      delayLeft_ -= used;
      t -= used;
    }
    // A long step is split at cycle ends: with duration 1 and looping on, 2.5 seconds run as 1, 1
    // and 0.5, so no cycle's bursts are skipped.
    while (t > 0 && playing_ && !stopped_) {
      float cycleLen = std::max(duration, 1e-3f);
      float step = std::min(t, cycleLen - cycleTime_);
      float from = cycleTime_, to = cycleTime_ + step;
      while (nextBurst_ < bursts.size() && bursts[nextBurst_].time < to + 1e-6f) {
        if (bursts[nextBurst_].time >= from - 1e-6f) Emit(bursts[nextBurst_].count);
        ++nextBurst_;
      }
      // The fraction carries over: at 25 a second, a 0.1 step owes 2.5, emits 2 and keeps 0.5, so
      // the next emits 3.
      emitDebt_ += rateOverTime * step;
      int n = (int)emitDebt_;
      emitDebt_ -= n;
      Emit(n);
      cycleTime_ = to;
      t -= step;
      if (cycleTime_ >= cycleLen - 1e-6f) {
        if (looping) {
          cycleTime_ = 0;
          nextBurst_ = 0;
        } else {
          stopped_ = true;
        }
      }
    }
  }
  if (playing_ && stopped_ && particles_.empty()) Finish();
}

void ParticleSystem::Finish() {
  playing_ = false;
  stopped_ = false;
  if (finished_) return;
  finished_ = true;
  switch (stopAction) {
    case ParticleStopAction::Destroy: Object::Destroy(object()); break;
    case ParticleStopAction::Disable: object()->SetActive(false); break;
    case ParticleStopAction::None: break;
  }
}

void ParticleSystem::Update() {
  const Time& t = Engine::Get().time();
  Simulate(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void ParticleSystem::Render(const RenderView& view) {
  if (particles_.empty()) return;
  static thread_local std::vector<Vertex> verts;
  static thread_local std::vector<int> idx;
  verts.clear();
  idx.clear();
  // World-space particles had the object's matrix applied at birth, so applying it again would
  // move them twice.
  Affine parent = worldSpace ? Affine{} : object()->WorldMatrix();
  const Sprite* s = sprite.get();
  for (const auto& p : particles_) {
    float life = p.age / p.lifetime;
    float size = p.size * Lerp(sizeOverLifeStart, sizeOverLifeEnd, life);
    if (size <= 0) continue;
    Color over = Lerp(colorOverLifeStart, colorOverLifeEnd, life);
    Color c{p.color.r * over.r, p.color.g * over.g, p.color.b * over.b, p.color.a * over.a};
    if (c.a <= 0) continue;
    Affine m = parent * Affine::TRS({p.pos.x, p.pos.y, 0}, p.rotation, {1, 1, 1});
    // Square particles; a sprite keeps its aspect with the size as its height.
    float w = size, h = size;
    if (s && s->region.h > 0) w = size * (float)s->region.w / s->region.h;
    Vec2 centre = view.Project(m.tx, m.ty);
    // Half the diagonal is at most 0.7071 of the longer side, so 0.75 covers the w by h rectangle
    // at any rotation.
    float r = 0.75f * std::max(w, h) * view.ppu;
    if (!view.Visible(centre.x - r, centre.y - r, centre.x + r, centre.y + r)) continue;
    BuildSpriteMesh(s, m, view, {-w * 0.5f, -h * 0.5f}, {w, h}, c, false, false, false, verts, idx);
  }
  if (!idx.empty())
    view.Draw(s ? s->texture.get() : nullptr, verts.data(), (int)verts.size(), idx.data(), (int)idx.size());
}

}  // namespace eng
