#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "render_fixture.h"

using namespace eng;
using rtest::RenderFixture;

class EffectsTest : public RenderFixture {};

// 200 x 200 output at 100 px a unit, world origin at the centre.
TEST_F(EffectsTest, LineDrawsItsWidthAndGradient) {
  Boot(200, 200);
  MakeCamera(1)->backgroundColor = Color::Black();
  auto* line = Object::Create("bolt")->AddComponent<LineRenderer>();
  // An L shape: across the middle, then up. Width 0.2 units = 20 px.
  line->SetPositions({{-0.8f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.8f, 0}});
  line->startWidth = line->endWidth = 0.2f;
  line->startColor = {1, 0, 0, 1};
  line->endColor = {0, 0, 1, 1};
  Image img = Frame();
  auto at = [&](int x, int y) { return Px(img, x, y); };
  EXPECT_GT(at(30, 100)[0], 200);   // near the start: red
  EXPECT_LT(at(30, 100)[2], 60);
  EXPECT_GT(at(150, 30)[2], 150);   // near the end: blue
  EXPECT_GT(at(30, 108)[0], 150);   // within the half width
  EXPECT_EQ(at(30, 115)[0], 0);     // beyond it
  EXPECT_GT(at(155, 95)[0] + at(155, 95)[2], 100);  // the corner is filled (mitre)
  EXPECT_EQ(at(100, 50)[0] + at(100, 50)[2], 0);

  // Local space follows the object; fading scales alpha.
  line->useWorldSpace = false;
  line->object()->localPosition = {0, -0.5f, 0};
  line->SetAlpha(0.5f);
  img = Frame();
  EXPECT_EQ(at(30, 100)[0], 0);
  EXPECT_NEAR(at(30, 150)[0], 128, 30);
}

TEST_F(EffectsTest, TrailKeepsRecentPointsInGameTime) {
  Boot(200, 200);
  MakeCamera(1);
  auto* o = Object::Create("tile");
  auto* trail = o->AddComponent<TrailRenderer>();
  trail->time = 0.25f;
  trail->minVertexDistance = 0.01f;
  for (int i = 0; i < 10; ++i) {
    o->localPosition = {0, -0.1f * i, 0};
    engine->Step();  // 1/60 s each
  }
  EXPECT_EQ(trail->positionCount(), 10);
  // Standing still: nothing new; after the trail's time every point has gone.
  engine->time().timeScale = 0;
  engine->RunFrames(30);
  EXPECT_EQ(trail->positionCount(), 10);  // no game time passed
  engine->time().timeScale = 1;
  engine->RunFrames(20);
  EXPECT_EQ(trail->positionCount(), 1);   // only the sample where it stands
  // Switched off and on elsewhere: no streak from the old place.
  trail->SetEnabled(false);
  o->localPosition = {0.5f, 0.5f, 0};
  trail->SetEnabled(true);
  EXPECT_EQ(trail->positionCount(), 0);
  engine->Step();
  ASSERT_EQ(trail->positionCount(), 1);
  EXPECT_NEAR(trail->GetPosition(0).x, 0.5f, 1e-5);
}

TEST_F(EffectsTest, ParticlesSpawnAgeAndDieInGameTime) {
  Boot(200, 200);
  MakeCamera(1)->backgroundColor = Color::Black();
  auto* o = Object::Create("blast");
  o->localPosition = {0.2f, 0, 0};
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->Stop(true);
  ps->playOnAwake = false;
  ps->bursts = {{0, 20}, {0.5f, 5}};
  ps->duration = 1;
  ps->startLifetimeMin = ps->startLifetimeMax = 0.6f;
  ps->startSpeedMin = ps->startSpeedMax = 1;
  ps->direction = 0;
  ps->spread = 0;           // all fly along +x
  ps->gravity = {0, -2};
  ps->startSizeMin = ps->startSizeMax = 0.1f;
  ps->startColor = {0, 1, 0, 1};
  ps->stopAction = ParticleStopAction::Destroy;
  Handle<Object> alive(o);
  ps->Play();
  ps->Simulate(0.01f);
  EXPECT_EQ(ps->particleCount(), 20);
  // Paused game time: nothing moves or ages.
  engine->time().timeScale = 0;
  engine->RunFrames(10);
  EXPECT_EQ(ps->particleCount(), 20);
  EXPECT_NEAR(ps->particles()[0].pos.x, 0.2f, 1e-4);  // born where the object is
  engine->time().timeScale = 1;
  engine->RunFrames(24);  // 0.4 s later: moved right and fallen a little
  ASSERT_EQ(ps->particleCount(), 20);
  const auto& p = ps->particles()[0];
  EXPECT_NEAR(p.pos.x, 0.2f + 0.4f, 0.01f);
  EXPECT_LT(p.pos.y, -0.1f);
  EXPECT_NEAR(p.vel.y, -2 * 0.4f, 0.01f);
  EXPECT_NEAR(p.age, 0.4f, 1e-3);
  // They are drawn where they are.
  Image img = Frame();
  Vec3 s = Camera::main()->WorldToScreenPoint(Vec3(ps->particles()[0].pos));
  EXPECT_GT(Px(img, (int)s.x, (int)s.y)[1], 200);
  // The second burst at 0.5 s; the first dies at 0.6 s.
  engine->RunFrames(8);
  EXPECT_EQ(ps->particleCount(), 25);
  engine->RunFrames(10);
  EXPECT_EQ(ps->particleCount(), 5);
  // After the cycle and the last particle's life the object destroys itself.
  engine->RunFrames(40);
  EXPECT_FALSE(alive);
}

TEST_F(EffectsTest, LoopingRateAndStop) {
  Boot(100, 100);
  auto* ps = Object::Create("snow")->AddComponent<ParticleSystem>();
  ps->Seed(7);
  ps->looping = true;
  ps->rateOverTime = 30;
  ps->startLifetimeMin = ps->startLifetimeMax = 10;
  ps->maxParticles = 50;
  ASSERT_TRUE(ps->isPlaying());  // played on awake
  for (int i = 0; i < 60; ++i) ps->Simulate(1.f / 60);
  EXPECT_NEAR(ps->particleCount(), 30, 1);
  for (int i = 0; i < 60; ++i) ps->Simulate(1.f / 60);
  EXPECT_EQ(ps->particleCount(), 50);  // capped
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->IsAlive());
  ps->Clear();
  ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
}
