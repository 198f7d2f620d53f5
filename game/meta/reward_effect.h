#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace tf {

// A burst of coins (or gems, or cat coins) around a point that then fly, speeding up, to a target.
class RewardEffect : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<RewardEffect>& b);
  enum class RewardKind : int { Coin = 0, Cash = 1, Gem = 2 };
  static constexpr const char* kCoinPool = "CoinEffectObject";
  static constexpr const char* kGemPool = "GemEffectObject";
  static constexpr const char* kCashPool = "CashEffectObject";

  RewardKind rewardType = RewardKind::Coin;
  float generateTime = 1;     // seconds over which all coins are released
  float explosionRadius = 20;  // burst radius, in percent of the flight distance
  float moveSpeed = 20;       // distance units per second; sets the flight time
  float rotateSpeed = 3;      // spin multiplier

  // onFinish(0) when the first coin arrives, onFinish(1) when the last one has. Positions are
  // world positions. A new Play recalls the coins still flying.
  void Play(eng::Vec3 source, eng::Vec3 target, int count, std::function<void(int)> onFinish);
  bool IsPlaying() const { return playing_; }
  int InFlight() const { return (int)coins.size(); }
  int Released() const { return released_; }
  const std::string& PoolId() const { return poolId_; }

  struct Coin {
    float mMoveTime = 0;
    eng::Handle<eng::Object> obj;
    float rotateSpeed = 0;  // degrees per second
  };
  std::vector<Coin> coins;
  std::vector<eng::Vec3> ctrlPoints;

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Release();
  void Recall(Coin& c);
  void RecallAll();
  std::string poolId_ = kCoinPool;
  eng::Vec3 source_{}, target_{};
  int count_ = 0, released_ = 0;
  float rate_ = 0, radius_ = 0, speed_ = 0, accumulator_ = 0;
  bool arrived_ = false, playing_ = false;
  std::function<void(int)> onFinish_;
};

}  // namespace tf
