// The background theme, the lightning line and the named-clip sound player.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/board/background_theme.h"
#include "game/board/board_events.h"
#include "game/board/lighting_effect.h"
#include "game/board/sound_manager.h"
#include "support/harness.h"
#include "support/picture_compare.h"

namespace tf::test {
namespace {

// Runs each test in an empty scene, where the test creates the objects it needs. The event
// listeners and the theme override are global and outlive a harness, so they are reset around each
// test to keep one test from affecting the next.
class Presentation : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::Reset();
    HarnessOptions ho;
    // The registered scene builds nothing, so whatever a test finds in it was put there by the
    // test.
    ho.setup = [](eng::Engine& e) { e.scenes().Register("Empty", [](eng::Scene&) {}); };
    harness = std::make_unique<Harness>(ho);
    harness->LoadScene("Empty");
  }
  void TearDown() override {
    BackGroundTheme::Override(0);
    harness.reset();
    EventManager::Reset();
  }
  std::unique_ptr<Harness> harness;
};

// Plain pointers into the scene, valid only while the harness that holds the objects lives. bg()
// reads the sprite from the renderer on the theme's own object, so that renderer has to exist.
struct Background {
  BackGroundTheme* theme = nullptr;
  eng::Object* cover = nullptr;
  eng::Object* center = nullptr;
  std::vector<eng::Object*> corners;
  eng::SpritePtr bg() const { return theme->GetComponent<eng::SpriteRenderer>()->sprite; }
};

// Builds the object tree that the theme draws on. The parts are assigned after AddComponent, which
// is in time because the theme first draws in Start, on the next step. A caller must therefore
// choose the theme before stepping.
Background MakeBackground() {
  Background b;
  eng::Object* root = eng::Object::Create("Background");
  root->AddComponent<eng::SpriteRenderer>();
  b.cover = eng::Object::Create("Cover", root);
  b.center = eng::Object::Create("Center", root);
  eng::Object* leaf = eng::Object::Create("Leaf", root);
  for (const char* n : {"LeftTop", "LeftBottom", "RightTop", "RightBottom"}) b.corners.push_back(eng::Object::Create(n, leaf));
  b.theme = root->AddComponent<BackGroundTheme>();
  b.theme->Leaf = leaf;
  b.theme->Cover = b.cover;
  b.theme->Center = b.center;
  return b;
}

TEST_F(Presentation, BackgroundFollowsTheThemeAndHidesWhatItLacks) {
  Background b = MakeBackground();
  BackGroundTheme::Override(1);
  harness->Step();  // Start draws the full theme
  ASSERT_TRUE(b.bg());
  EXPECT_TRUE(b.cover->activeSelf());
  EXPECT_TRUE(b.center->activeSelf());
  for (auto* c : b.corners) EXPECT_TRUE(c->activeSelf()) << c->name();
  // Theme 1 ships its top-left corner alone; the others are it, mirrored about their own
  // corner of the screen, so each hangs from its outer point.
  struct Want { const char* child; bool flipX, flipY; };
  // The right-hand corners flip in x and the lower ones in y, so "RightBottom" flips in both. All
  // four share one image path and the top-left pivot (0, 1).
  for (Want w : {Want{"LeftTop", false, false}, {"RightTop", true, false}, {"LeftBottom", false, true},
                 {"RightBottom", true, true}}) {
    SCOPED_TRACE(w.child);
    auto* sr = b.theme->Leaf->Find(w.child)->GetComponent<eng::SpriteRenderer>();
    ASSERT_TRUE(sr && sr->sprite);
    EXPECT_EQ(sr->sprite->path, BackGroundTheme::Folder(1) + "left_top");
    EXPECT_FLOAT_EQ(sr->sprite->pivotX, 0.f);
    EXPECT_FLOAT_EQ(sr->sprite->pivotY, 1.f);
    EXPECT_EQ(sr->flipX, w.flipX);
    EXPECT_EQ(sr->flipY, w.flipY);
  }
  eng::SpritePtr first = b.bg();

  // Theme 2 has a background and a centre strip only.
  BackGroundTheme::Override(2);
  // The event redraws the theme at once, so the checks follow without a step in between.
  EventManager::Emit(events::kBgThemeChanged);
  EXPECT_NE(b.bg(), first);
  EXPECT_FALSE(b.cover->activeSelf());
  EXPECT_TRUE(b.center->activeSelf());
  for (auto* c : b.corners) EXPECT_FALSE(c->activeSelf()) << c->name();
  eng::SpritePtr second = b.bg();

  // A theme without "BG" leaves everything as it was.
  BackGroundTheme::Override(9);
  EventManager::Emit(events::kBgThemeChanged);
  EXPECT_EQ(b.bg(), second);
  EXPECT_FALSE(b.cover->activeSelf());
  EXPECT_TRUE(b.center->activeSelf());

  // Disabled, it no longer listens.
  b.theme->SetEnabled(false);
  BackGroundTheme::Override(1);
  EventManager::Emit(events::kBgThemeChanged);
  // Theme 1 does have a background, so the sprite would have changed here if the component were
  // still listening.
  EXPECT_EQ(b.bg(), second);
}

TEST_F(Presentation, BackgroundFittedToTheViewHoldsLessAndLooksTheSame) {
  auto* cam = eng::Object::Create("Main Camera")->AddComponent<eng::Camera>();
  cam->isMain = true;
  cam->orthographicSize = 10;
  cam->object()->localPosition = {0, 0, -10};
  Background b = MakeBackground();
  // Start shows the cover and the centre again when it draws theme 1, so the parts are hidden once
  // more after the first step. Only the background itself may appear in the two captures.
  b.cover->SetActive(false);
  b.theme->GetComponent<eng::SpriteRenderer>()->size = eng::Vec2{40, 40};  // as the level scene has it
  BackGroundTheme::Override(1);
  harness->Step();
  b.cover->SetActive(false);
  b.center->SetActive(false);
  b.theme->Leaf->SetActive(false);
  harness->Step();
  auto* renderer = dynamic_cast<eng::NullRenderer*>(harness->engine().Service<eng::Renderer>());
  ASSERT_NE(renderer, nullptr);
  eng::Image whole = renderer->Capture();
  const int wholeTexels = b.bg()->texture->width() * b.bg()->texture->height();

  // 540 x 960 pixels at 48 pixels a unit.
  b.theme->FitToView({11.25f, 20.f});
  harness->Step();
  eng::Image fitted = renderer->Capture();
  ASSERT_TRUE(b.bg());
  // The view covers 11.25 x 20 = 225 of the renderer's 40 x 40 = 1600 square units, about 14
  // percent, which leaves room below the limit of one third.
  EXPECT_LT(b.bg()->texture->width() * b.bg()->texture->height(), wholeTexels / 3);
  EXPECT_LT(DifferingShare(whole, fitted, 6), 0.001);
  // A theme change keeps the fit.
  BackGroundTheme::Override(2);
  EventManager::Emit(events::kBgThemeChanged);
  // Still measured against the unfitted background of theme 1, since wholeTexels was taken before
  // the fit.
  EXPECT_LT(b.bg()->texture->width() * b.bg()->texture->height(), wholeTexels / 3);
}

TEST_F(Presentation, LightningRunsTenPointsShortOfItsEndAndGoesAfterHalfASecond) {
  eng::Object* o = MakeLightingObject(nullptr);
  auto* fx = o->GetComponent<LightingEffect>();
  // Without jitter the points are exact. Point i lies i tenths of the way along, so the last one,
  // i = 9, is at (9, 4.5) and the line stops short of (10, 5).
  fx->perlin = false;
  fx->SetLight({0, 0, 0}, {10, 5, 0});
  harness->Step();
  const auto& pts = fx->line->positions();
  ASSERT_EQ(pts.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(pts[i].x, (float)i);
    EXPECT_FLOAT_EQ(pts[i].y, 0.5f * i);
  }
  // Jitter moves y only, by less than one unit, and changes every frame.
  fx->perlin = true;
  harness->Step();
  // These are copies, unlike the reference above, because the line rewrites its positions every
  // frame and two frames are compared.
  std::vector<eng::Vec3> a = fx->line->positions();
  harness->Step();
  std::vector<eng::Vec3> c = fx->line->positions();
  bool moved = false;
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(a[i].x, (float)i);
    EXPECT_LE(std::fabs(a[i].y - 0.5f * i), 1.f);
    // One differing point is enough, as the noise may give nearly the same value at some points in
    // both frames.
    moved |= a[i].y != c[i].y;
  }
  EXPECT_TRUE(moved);
  eng::Handle<eng::Object> h(o);
  harness->StepSeconds(0.35);  // 0.4 s since it started
  EXPECT_TRUE(h);
  // This brings the age to about 0.55 s, past the half second, and the handle turns empty once the
  // object is destroyed.
  harness->StepSeconds(0.15);
  EXPECT_FALSE(h);
}

TEST(LightingNoise, StaysWithinZeroAndOneAndIsSmooth) {
  float lo = 1, hi = 0;
  for (int i = 0; i < 400; ++i) {
    // The remainder and the integer quotient of i walk a 20 x 20 grid from 0 to 0.95. For example,
    // i = 47 gives x = 7 / 20 = 0.35 and y = 2 / 20 = 0.1.
    float x = (i % 20) / 20.f, y = (i / 20) / 20.f;
    float v = LightingEffect::PerlinNoise(x, y);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    // A step of 0.001 in x may change the value by at most 0.01, so a jump between neighbouring
    // points fails here.
    EXPECT_NEAR(v, LightingEffect::PerlinNoise(x + 0.001f, y), 0.01f);
  }
  EXPECT_GE(lo, 0.f);
  EXPECT_LE(hi, 1.f);
  EXPECT_GT(hi - lo, 0.1f) << "noise that does not vary draws a straight line";
}

TEST_F(Presentation, SoundManagerPlaysTheFirstClipOfAName) {
  eng::Object* o = eng::Object::Create("SoundManager");
  auto* sm = o->AddComponent<SoundManager>();
  // "pop" is listed twice on purpose: both entries are kept, which makes four clips, but a lookup
  // by name stops at the first.
  sm->audioClipDics = {{"pop", "Audio/pop2"}, {"mute", ""}, {"pop", "Audio/bomb"}, {"boom", "Audio/bomb"}};
  harness->Step();
  ASSERT_EQ(sm->audioClips.size(), 4u);
  EXPECT_TRUE(sm->PlaySound("pop"));
  EXPECT_EQ(sm->currentClip(), "Audio/pop2");
  EXPECT_TRUE(sm->PlaySound("boom"));
  EXPECT_EQ(sm->currentClip(), "Audio/bomb") << "a new clip replaces the one on the source";
  EXPECT_FALSE(sm->PlaySound("mute"));
  EXPECT_FALSE(sm->PlaySound("missing"));
  // The two failed calls leave the last clip on the source instead of clearing it.
  EXPECT_EQ(sm->currentClip(), "Audio/bomb");
}


}  // namespace
}  // namespace tf::test
