/*
 * Releases pooled pieces from a source point, spreads them with a random burst and flies them to a
 * target, reporting the first and the last arrival. Play works out the timing, then Update
 * releases, moves and recalls the pieces frame by frame. coins and ctrlPoints are parallel lists,
 * added to and erased together. The pool is picked in Awake, so a later change of rewardType does
 * not switch it.
 */
#include "game/meta/reward_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/layout/properties.h"
#include "game/core/ldebug.h"
#include "game/toolkit/pool/pool_manager.h"

namespace tf {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
eng::Vec3 Lerp3(eng::Vec3 a, eng::Vec3 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
// Draws points from the surrounding cube until one falls inside the ball, which keeps all
// directions equally likely; about half the draws pass.
eng::Vec3 InsideUnitSphere() {
  eng::Random& r = eng::Rng();
  while (true) {
    eng::Vec3 p{r.Range(-1.f, 1.f), r.Range(-1.f, 1.f), r.Range(-1.f, 1.f)};
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1) return p;
  }
}
}  // namespace

void RewardEffect::Awake() {
  switch (rewardType) {
    case RewardKind::Gem: poolId_ = kGemPool; break;
    case RewardKind::Cash: poolId_ = kCashPool; break;
    default: poolId_ = kCoinPool; break;
  }
}

void RewardEffect::Play(eng::Vec3 source, eng::Vec3 target, int count, std::function<void(int)> onFinish) {
  LDebug::Log("播放特效 Play count=" + std::to_string(count));
  RecallAll();
  source_ = source;
  target_ = target;
  count_ = std::max(0, count);
  onFinish_ = std::move(onFinish);
  float dx = target.x - source.x, dy = target.y - source.y, dz = target.z - source.z;
  float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Seconds between releases: 10 coins over a generateTime of 1 give 0.1. With a count of 0
  // nothing is released and the next Update reports onFinish_(1) alone.
  rate_ = count_ > 0 ? generateTime / count_ : 0;
  radius_ = distance * explosionRadius / 100;
  float flight = moveSpeed > 0 ? distance / moveSpeed : 0;
  // A zero-length flight arrives at once.
  speed_ = flight > 0 ? 1 / flight : 1e6f;
  released_ = 0;
  accumulator_ = 0;
  arrived_ = false;
  playing_ = true;
}

void RewardEffect::Release() {
  eng::Object* o = PoolManager::Instance() ? PoolManager::Instance()->CreateObject(poolId_) : nullptr;
  if (o) {
    o->SetParent(gameObject(), false);
    o->SetPosition(source_);
    o->localRotation = eng::Rng().Range(0.f, 360.f);
    o->localScale = {1, 1, 1};
    coins.push_back({0, o, eng::Rng().Range(0.f, 360.f) * rotateSpeed});
    eng::Vec3 burst = InsideUnitSphere() * radius_;
    burst.z = 0;  // the screen is flat: z would only reorder the coins
    ctrlPoints.push_back(burst);
  }
  // A pool that cannot give a coin still counts it, so the effect ends.
  accumulator_ -= rate_;
  ++released_;
}

void RewardEffect::Update() {
  if (!playing_) return;
  float dt = eng::GameTime().deltaTime;
  if (released_ < count_) {
    accumulator_ += dt;
    int k = 0;
    // A coin is due once accumulator_ is above 0, so the first need not wait a full rate_. Since k
    // rises while Release lowers accumulator_, a long frame clears part of its backlog: 0.35 s at
    // a rate of 0.1 frees two coins, and the rest follow in later frames.
    while (released_ < count_ && (rate_ <= 0 || std::ceil(accumulator_ / rate_) > k)) {
      Release();
      ++k;
    }
  }
  // Backwards, so that an erase leaves the indexes still to be visited valid.
  for (int i = (int)coins.size() - 1; i >= 0; --i) {
    Coin& c = coins[i];
    float t = c.mMoveTime;
    if (eng::Object* o = c.obj.get()) {
      // The burst offset is fully open at t = 0.2, then fades as the lerp closes on the target.
      o->SetPosition(Lerp3(source_ + ctrlPoints[i] * Clamp01(5 * t), target_, Clamp01(t)));
      o->localRotation += c.rotateSpeed * dt;
    }
    // The pace grows from a tenth of speed_ at t = 0 to all of it at t = 1, so a trip lasts about
    // 2.56 times the flight computed in Play.
    c.mMoveTime = t + (0.1f + 0.9f * t) * speed_ * dt;
    // A coin whose object has gone counts as arrived, so it cannot hold up the end.
    if (c.mMoveTime < 1 && c.obj) continue;
    if (!arrived_) {
      arrived_ = true;
      if (onFinish_) onFinish_(0);
    }
    Recall(c);
    coins.erase(coins.begin() + i);
    ctrlPoints.erase(ctrlPoints.begin() + i);
  }
  if (released_ >= count_ && coins.empty()) {
    playing_ = false;
    // The callback is taken out and playing_ cleared before the call, so a Play started inside it
    // keeps its own state.
    if (auto f = std::exchange(onFinish_, nullptr))
      f(1);
    else
      LDebug::Log("onFinish onFinish onFinish == null");
  }
}

void RewardEffect::Recall(Coin& c) {
  c.mMoveTime = 0;
  eng::Object* o = c.obj.get();
  PoolManager* pool = PoolManager::Instance();
  if (!o || !pool) return;
  if (eng::Object* holder = pool->GetRootTransform(poolId_)) o->SetParent(holder, false);
  o->localPosition = {0, 0, 0};
  pool->FreeObject(poolId_, o);
}

void RewardEffect::RecallAll() {
  for (Coin& c : coins) Recall(c);
  coins.clear();
  ctrlPoints.clear();
}

// Stops without calling onFinish_, so a caller waiting for the end hears nothing.
void RewardEffect::OnDisable() {
  RecallAll();
  playing_ = false;
}

void RewardEffect::Describe(eng::ClassBuilder<RewardEffect>& b) {
  b.Enum("rewardType", &RewardEffect::rewardType, {"Coin", "Cash", "Gem"})
      .Field("generateTime", &RewardEffect::generateTime)
      .Field("explosionRadius", &RewardEffect::explosionRadius)
      .Field("moveSpeed", &RewardEffect::moveSpeed)
      .Field("rotateSpeed", &RewardEffect::rotateSpeed);
}

}  // namespace tf
