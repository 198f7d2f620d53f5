#pragma once
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"

class b2World;
class b2Body;
class b2Fixture;

namespace eng {

class Rigidbody2D;
class Physics2D;

// A shape on an object, in the object's local space. Without a Rigidbody2D on the same
// object it is static and follows its object's transform.
class Collider2D : public Component {
 public:
  enum class Shape { Box, Circle };
  Shape shape = Shape::Box;
  Vec2 size{1, 1};     // box size
  float radius = 0.5f; // circle radius
  Vec2 offset{};
  bool isTrigger = false;

  // Raised after the physics step for every new contact, with the other collider.
  Event<Collider2D*> collisionEnter;

  // Whether a world point is inside the shape as it stands now (transform included).
  bool OverlapPoint(Vec2 world) const;
  Rigidbody2D* attachedRigidbody() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Physics2D;
  b2Body* ownBody_ = nullptr;  // static body when there is no rigidbody
  b2Fixture* fixture_ = nullptr;
  b2Body* fixtureBody_ = nullptr;
  Vec3 builtScale_{};
};

// Makes its object move under physics (dynamic) or be moved by code (kinematic).
class Rigidbody2D : public Component {
 public:
  enum class BodyType { Dynamic, Kinematic, Static };
  BodyType bodyType = BodyType::Dynamic;
  float gravityScale = 1.f;
  bool freezeRotation = false;

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  // Raised after the physics step for every new contact of any collider of this body.
  Event<Collider2D*> collisionEnter;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Physics2D;
  friend class Collider2D;
  b2Body* body_ = nullptr;
  Vec2 pendingVelocity_{};
  bool hasPendingVelocity_ = false;
};

// Steps a Box2D world at a fixed rate inside the frame and answers point queries.
class Physics2D : public EngineService {
 public:
  Physics2D();
  ~Physics2D() override;
  static Physics2D* Get();

  Vec2 gravity{0, -9.81f};
  float fixedDeltaTime = 0.02f;

  // Colliders (non-trigger and trigger) containing the point, topmost object last-created first.
  Collider2D* OverlapPoint(Vec2 world) const;
  std::vector<Collider2D*> OverlapPointAll(Vec2 world) const;

  void OnUpdate() override;
  // One fixed step now (tests).
  void StepOnce(float dt);

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  struct ContactQueue;
  void Sync();
  void Dispatch();
  void DestroyBody(b2Body* b);
  void Rebuild(Collider2D* c);
  std::unique_ptr<b2World> world_;
  std::unique_ptr<ContactQueue> contacts_;
  std::vector<Collider2D*> colliders_;
  std::vector<Rigidbody2D*> bodies_;
  float accumulator_ = 0;
};

}  // namespace eng
