/*
 * Steps a fully built engine and checks where bodies come to rest and what point queries find.
 * Tests place boxes, run frames, then read back positions, collision events or OverlapPoint
 * results.
 */
#include <gtest/gtest.h>

#include "engine/boot/boot.h"
#include "engine/physics/physics.h"

using namespace eng;

namespace {

struct PhysicsTest : ::testing::Test {
  std::unique_ptr<Engine> engine = CreateEngine(EngineOptions{});
  // Dereferences the service unchecked, so the engine must have Physics2D registered.
  Physics2D& physics() { return *engine->Service<Physics2D>(); }
  Object* Box(const char* name, Vec3 pos, Vec2 size) {
    Object* o = Object::Create(name);
    o->localPosition = pos;
    o->AddComponent<Collider2D>()->size = size;
    return o;
  }
};

}  // namespace

TEST_F(PhysicsTest, FallingBodyHitsTheFloorOnceAndStops) {
  Object* floor = Box("BottomCollider", {0, -5, 0}, {20, 1});
  Object* tile = Box("Tile", {0, 0, 0}, {1, 1});
  auto* rb = tile->AddComponent<Rigidbody2D>();
  rb->gravityScale = 1;
  rb->freezeRotation = true;
  std::vector<std::string> hits;
  rb->collisionEnter.Add([&](Collider2D* other) { hits.push_back(other->gameObject()->name()); });
  for (int i = 0; i < 240; ++i) engine->Step();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], "BottomCollider");
  // The floor's top is at -5 + 0.5 = -4.5, and half the tile's height puts its centre at -4.
  EXPECT_NEAR(tile->position().y, -4.0f, 0.05f) << "rests on top of the floor";
  EXPECT_FLOAT_EQ(tile->rotation(), 0);
  (void)floor;
}

TEST_F(PhysicsTest, RemovingTheBodyStopsTheFallAndPointQueriesFollowTransforms) {
  Object* tile = Box("Tile", {0, 0, 0}, {1, 1});
  auto* rb = tile->AddComponent<Rigidbody2D>();
  rb->gravityScale = 0.5f;
  for (int i = 0; i < 30; ++i) engine->Step();
  float y = tile->position().y;
  EXPECT_LT(y, 0);
  Object::Destroy(rb);
  for (int i = 0; i < 30; ++i) engine->Step();
  EXPECT_FLOAT_EQ(tile->position().y, y);

  tile->localPosition = {3, 3, 0};
  // The box now spans 2.5 to 3.5 on both axes, so x = 3.4 hits and 3.6 misses. No Step follows the
  // move, so the query must read the current transform.
  EXPECT_EQ(physics().OverlapPoint({3.4f, 2.6f}), tile->GetComponent<Collider2D>());
  EXPECT_EQ(physics().OverlapPoint({3.6f, 3.0f}), nullptr);
  tile->SetActive(false);
  EXPECT_EQ(physics().OverlapPoint({3.0f, 3.0f}), nullptr);
}
