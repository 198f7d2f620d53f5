/*
 * Runs a Box2D world beside the engine's objects: colliders and rigidbodies enroll in lists when
 * enabled, and their bodies and fixtures are built by the next step. A step copies object
 * transforms in, advances the world, writes dynamic poses back and then raises the queued contact
 * events. The components hold raw pointers to Box2D objects owned by the world, so code that frees
 * a body or fixture must also null those pointers. Point queries bypass the world and test the
 * colliders' own shape data.
 */
#include "engine/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace eng {

// Contacts are only queued here, because Box2D locks the world during a step and bodies cannot be
// created or destroyed then. Storing handles lets Dispatch notice a collider that is gone by the
// time its turn comes.
struct Physics2D::ContactQueue : public b2ContactListener {
  std::vector<std::pair<Handle<Collider2D>, Handle<Collider2D>>> began;
  void BeginContact(b2Contact* contact) override {
    auto* a = reinterpret_cast<Collider2D*>(contact->GetFixtureA()->GetUserData().pointer);
    auto* b = reinterpret_cast<Collider2D*>(contact->GetFixtureB()->GetUserData().pointer);
    if (a && b) began.emplace_back(a, b);
  }
};

Physics2D::Physics2D() : world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))), contacts_(std::make_unique<ContactQueue>()) {
  world_->SetContactListener(contacts_.get());
}

Physics2D::~Physics2D() {
  // All bodies and fixtures die with the world, so components that outlive this service must not
  // keep pointers to them.
  for (auto* c : colliders_) c->fixture_ = nullptr, c->ownBody_ = nullptr, c->fixtureBody_ = nullptr;
  for (auto* r : bodies_) r->body_ = nullptr;
  // Members are destroyed in reverse order of declaration, so the queue goes before the world;
  // detaching it keeps the world from holding a dead listener.
  world_->SetContactListener(nullptr);
}

Physics2D* Physics2D::Get() {
  auto* e = Engine::TryGet();
  return e ? e->Service<Physics2D>() : nullptr;
}

// ---------------------------------------------------------------- components

Rigidbody2D* Collider2D::attachedRigidbody() const {
  auto* rb = gameObject()->GetComponent<Rigidbody2D>();
  return rb && rb->isActiveAndEnabled() ? rb : nullptr;
}

bool Collider2D::OverlapPoint(Vec2 world) const {
  Vec3 local = gameObject()->InverseTransformPoint({world.x, world.y, 0});
  // Works in local space, so size and radius are compared unscaled, and points on the edge count
  // as inside. With size.x 1 and offset.x 0.5, a local x of 0.9 becomes 0.4 and passes the 0.5
  // limit.
  float x = local.x - offset.x, y = local.y - offset.y;
  if (shape == Shape::Circle) return x * x + y * y <= radius * radius;
  return std::fabs(x) <= size.x * 0.5f && std::fabs(y) <= size.y * 0.5f;
}

void Collider2D::OnEnable() {
  if (auto* p = Physics2D::Get()) p->colliders_.push_back(this);
}

void Collider2D::OnDisable() {
  auto* p = Physics2D::Get();
  if (!p) return;
  // The fixture may sit on a rigidbody's body that outlives this collider, so it is removed by
  // itself before the static body is dropped.
  if (fixture_ && fixtureBody_) fixtureBody_->DestroyFixture(fixture_);
  fixture_ = nullptr;
  fixtureBody_ = nullptr;
  if (ownBody_) p->DestroyBody(ownBody_);
  ownBody_ = nullptr;
  std::erase(p->colliders_, this);
}

void Collider2D::OnDestroy() {}

Vec2 Rigidbody2D::velocity() const {
  if (!body_) return pendingVelocity_;
  auto v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

// Before the first step there is no body, so the value waits and Sync hands it over once.
void Rigidbody2D::SetVelocity(Vec2 v) {
  if (body_)
    body_->SetLinearVelocity({v.x, v.y});
  else
    pendingVelocity_ = v, hasPendingVelocity_ = true;
}

void Rigidbody2D::OnEnable() {
  if (auto* p = Physics2D::Get()) p->bodies_.push_back(this);
}

void Rigidbody2D::OnDisable() {
  auto* p = Physics2D::Get();
  if (!p) return;
  // Colliders on this body lose their fixtures here and get a static body of their own at the next
  // Sync, unless the rigidbody is enabled again by then.
  if (body_) p->DestroyBody(body_);
  body_ = nullptr;
  std::erase(p->bodies_, this);
}

void Rigidbody2D::OnDestroy() {}

// ---------------------------------------------------------------- world

void Physics2D::DestroyBody(b2Body* b) {
  // Colliders whose fixtures lived on this body rebuild on the next step.
  for (auto* c : colliders_)
    if (c->fixtureBody_ == b) c->fixture_ = nullptr, c->fixtureBody_ = nullptr;
  world_->DestroyBody(b);
}

// Needs the rigidbody's body to exist already, which is why Sync handles bodies before colliders;
// without one the collider falls back to a static body of its own.
void Physics2D::Rebuild(Collider2D* c) {
  Rigidbody2D* rb = c->attachedRigidbody();
  b2Body* target = rb ? rb->body_ : nullptr;
  if (!target) {
    if (!c->ownBody_) {
      b2BodyDef def;
      def.type = b2_staticBody;
      c->ownBody_ = world_->CreateBody(&def);
    }
    target = c->ownBody_;
  } else if (c->ownBody_) {
    // Destroying the body also frees its fixtures, so the pointers are cleared first to avoid
    // destroying the same fixture again below.
    if (c->fixtureBody_ == c->ownBody_) c->fixture_ = nullptr, c->fixtureBody_ = nullptr;
    world_->DestroyBody(c->ownBody_);
    c->ownBody_ = nullptr;
  }
  Vec3 scale = c->gameObject()->lossyScale();
  bool same = c->fixture_ && c->fixtureBody_ == target && c->builtScale_ == scale;
  if (same) return;
  if (c->fixture_ && c->fixtureBody_) c->fixtureBody_->DestroyFixture(c->fixture_);
  b2PolygonShape box;
  b2CircleShape circle;
  b2FixtureDef fd;
  float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
  if (c->shape == Collider2D::Shape::Circle) {
    // A Box2D circle cannot be stretched, so the larger axis scale wins: radius 0.5 at scale (2,
    // 3) gives 1.5. The small minimum keeps the shape from collapsing at zero scale.
    circle.m_radius = std::max(1e-3f, c->radius * std::max(sx, sy));
    circle.m_p.Set(c->offset.x * sx, c->offset.y * sy);
    fd.shape = &circle;
  } else {
    // SetAsBox takes half extents: size 2 at scale 3 passes 3.
    box.SetAsBox(std::max(1e-3f, c->size.x * sx * 0.5f), std::max(1e-3f, c->size.y * sy * 0.5f),
                 b2Vec2(c->offset.x * sx, c->offset.y * sy), 0);
    fd.shape = &box;
  }
  fd.isSensor = c->isTrigger;
  fd.density = 1;
  fd.friction = 0.4f;
  // BeginContact reads this pointer back to find the collider.
  fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
  c->fixture_ = target->CreateFixture(&fd);
  c->fixtureBody_ = target;
  c->builtScale_ = scale;
}

void Physics2D::Sync() {
  world_->SetGravity({gravity.x, gravity.y});
  for (auto* rb : bodies_) {
    Object* o = rb->gameObject();
    Vec3 p = o->position();
    float angle = o->rotation() * kDegToRad;
    if (!rb->body_) {
      b2BodyDef def;
      def.position.Set(p.x, p.y);
      def.angle = angle;
      rb->body_ = world_->CreateBody(&def);
    }
    b2Body* b = rb->body_;
    // The type must be set before any velocity: a new body starts static, and Box2D ignores
    // velocities set on static bodies.
    b->SetType(rb->bodyType == Rigidbody2D::BodyType::Dynamic     ? b2_dynamicBody
               : rb->bodyType == Rigidbody2D::BodyType::Kinematic ? b2_kinematicBody
                                                                   : b2_staticBody);
    b->SetGravityScale(rb->gravityScale);
    b->SetFixedRotation(rb->freezeRotation);
    // Code may have moved the object since the last step.
    auto cur = b->GetPosition();
    // The tolerance ignores rounding from the degree and radian conversions, so an object nobody
    // moved is not repositioned.
    if (std::fabs(cur.x - p.x) > 1e-5f || std::fabs(cur.y - p.y) > 1e-5f || std::fabs(b->GetAngle() - angle) > 1e-5f)
      b->SetTransform({p.x, p.y}, angle);
    if (rb->hasPendingVelocity_) {
      b->SetLinearVelocity({rb->pendingVelocity_.x, rb->pendingVelocity_.y});
      rb->hasPendingVelocity_ = false;
    }
  }
  for (auto* c : colliders_) {
    Rebuild(c);
    if (c->ownBody_) {
      Vec3 p = c->gameObject()->position();
      c->ownBody_->SetTransform({p.x, p.y}, c->gameObject()->rotation() * kDegToRad);
    }
  }
}

void Physics2D::StepOnce(float dt) {
  Sync();
  world_->Step(dt, 8, 3);
  for (auto* rb : bodies_) {
    // For kinematic and static bodies the object's transform stays the source, and Sync copies it
    // in again.
    if (!rb->body_ || rb->bodyType != Rigidbody2D::BodyType::Dynamic) continue;
    Object* o = rb->gameObject();
    auto p = rb->body_->GetPosition();
    o->SetPosition({p.x, p.y, o->position().z});
    if (!rb->freezeRotation) o->SetRotation(rb->body_->GetAngle() / kDegToRad);
  }
  Dispatch();
}

void Physics2D::Dispatch() {
  // Taking the whole queue first means a listener that steps the world adds to a fresh one instead
  // of the list being walked.
  auto began = std::move(contacts_->began);
  contacts_->began.clear();
  for (auto& [ha, hb] : began) {
    for (int side = 0; side < 2; ++side) {
      Collider2D* self = side == 0 ? ha.get() : hb.get();
      Collider2D* other = side == 0 ? hb.get() : ha.get();
      // Checked again for each side, since a listener on the first side may have destroyed or
      // disabled either collider.
      if (!self || !other || !self->isActiveAndEnabled()) continue;
      self->collisionEnter.Invoke(other);
      if (Rigidbody2D* rb = self->attachedRigidbody()) rb->collisionEnter.Invoke(other);
    }
  }
}

void Physics2D::OnUpdate() {
  if (bodies_.empty()) {
    // Time spent without bodies is dropped, so the first body does not start with a burst of
    // catch-up steps.
    accumulator_ = 0;
    return;
  }
  accumulator_ += Engine::Get().time().deltaTime;
  int steps = 0;
  // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over to the next frame.
  while (accumulator_ >= fixedDeltaTime && steps < 8) {
    StepOnce(fixedDeltaTime);
    accumulator_ -= fixedDeltaTime;
    ++steps;
  }
  if (steps == 8) accumulator_ = 0;  // too far behind: drop the rest
}

Collider2D* Physics2D::OverlapPoint(Vec2 world) const {
  // Colliders are appended when enabled, so walking backwards returns the most recently enabled
  // match.
  for (auto it = colliders_.rbegin(); it != colliders_.rend(); ++it)
    if ((*it)->isActiveAndEnabled() && (*it)->OverlapPoint(world)) return *it;
  return nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 world) const {
  std::vector<Collider2D*> out;
  for (auto it = colliders_.rbegin(); it != colliders_.rend(); ++it)
    if ((*it)->isActiveAndEnabled() && (*it)->OverlapPoint(world)) out.push_back(*it);
  return out;
}

}  // namespace eng
