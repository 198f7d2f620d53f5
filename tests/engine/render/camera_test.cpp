/*
 * Checks a camera's conversions between screen pixels, world units and viewport fractions against
 * values worked out from its settings. The first test boots a new engine for each screen size and
 * compares known points, then converts there and back. The second keeps one engine throughout, so
 * its checks on the main camera depend on the cameras added before them.
 */
#include "render_fixture.h"

using namespace eng;
using rtest::RenderFixture;

class CameraTest : public RenderFixture {};

TEST_F(CameraTest, ConversionsAtSeveralSizes) {
  struct Case {
    int w, h;
    float ortho;
    Vec3 camPos;
  };
  const Case cases[] = {
      {540, 960, 5, {0, 0, -10}},
      {1080, 1920, 7.5f, {2, -3, -10}},
      {800, 600, 3, {-1, 4, -5}},
      {320, 320, 0.5f, {0.25f, 0.25f, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " size " + std::to_string(c.ortho));
    Boot(c.w, c.h);
    Camera* cam = MakeCamera(c.ortho, c.camPos);
    // The orthographic size is half the view's height in world units; times the aspect it gives
    // half the width. 540 x 960 at size 5 gives 0.5625, so the left edge lies 2.8125 units from
    // the centre.
    float aspect = (float)c.w / c.h;
    // The camera's position is the middle of the screen.
    Vec3 mid = cam->ScreenToWorldPoint({c.w / 2.f, c.h / 2.f, 10});
    EXPECT_NEAR(mid.x, c.camPos.x, 1e-4);
    EXPECT_NEAR(mid.y, c.camPos.y, 1e-4);
    // Screen z is the distance in front of the camera: 10 from z -10 lands on world z 0.
    EXPECT_NEAR(mid.z, c.camPos.z + 10, 1e-4);
    // Top-left pixel is the world's upper-left corner of the view (screen y grows down).
    Vec3 tl = cam->ScreenToWorldPoint({0, 0, 0});
    EXPECT_NEAR(tl.x, c.camPos.x - c.ortho * aspect, 1e-4);
    EXPECT_NEAR(tl.y, c.camPos.y + c.ortho, 1e-4);
    Vec3 br = cam->ScreenToWorldPoint({(float)c.w, (float)c.h, 0});
    EXPECT_NEAR(br.x, c.camPos.x + c.ortho * aspect, 1e-4);
    EXPECT_NEAR(br.y, c.camPos.y - c.ortho, 1e-4);
    // 960 pixels over 10 units is 96 pixels per unit.
    EXPECT_NEAR(cam->pixelsPerUnit(), c.h / (2 * c.ortho), 1e-3);
    // Round trips both ways.
    for (Vec3 s : {Vec3{10, 20, 3}, Vec3{c.w * 0.75f, c.h * 0.1f, 0}, Vec3{-5, c.h + 7.f, 1}}) {
      // The third point lies off the screen, so the conversions must not clamp.
      Vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s));
      EXPECT_NEAR(back.x, s.x, 1e-2);
      EXPECT_NEAR(back.y, s.y, 1e-2);
      EXPECT_NEAR(back.z, s.z, 1e-4);
    }
    Vec3 w{c.camPos.x + 1, c.camPos.y + 1, 0};
    Vec3 s = cam->WorldToScreenPoint(w);
    EXPECT_NEAR(s.x, c.w / 2.f + cam->pixelsPerUnit(), 1e-2);
    EXPECT_NEAR(s.y, c.h / 2.f - cam->pixelsPerUnit(), 1e-2);
    // Viewport points: 0..1 from the bottom-left.
    Vec3 vp = cam->ScreenToViewportPoint({0, (float)c.h, 0});
    EXPECT_NEAR(vp.x, 0, 1e-5);
    EXPECT_NEAR(vp.y, 0, 1e-5);
    Vec3 vw = cam->WorldToViewportPoint({c.camPos.x, c.camPos.y + c.ortho, 0});
    EXPECT_NEAR(vw.x, 0.5, 1e-5);
    EXPECT_NEAR(vw.y, 1, 1e-5);
  }
}

TEST_F(CameraTest, PartialViewportAndMainCamera) {
  Boot(400, 800);
  // The right half of the screen, lower half.
  auto* o = Object::Create("Stage Camera");
  auto* side = o->AddComponent<Camera>();
  side->orthographicSize = 2;
  side->depth = 3;
  side->viewportX = 0.5f;
  side->viewportW = 0.5f;
  side->viewportH = 0.5f;
  EXPECT_NEAR(side->aspect(), 0.5f, 1e-6);
  Vec3 mid = side->WorldToScreenPoint({0, 0, 0});
  // The rectangle spans x 200..400 and y 400..800, so its centre is (300, 600).
  EXPECT_NEAR(mid.x, 300, 1e-3);
  EXPECT_NEAR(mid.y, 600, 1e-3);
  Vec3 back = side->ScreenToWorldPoint({200, 400, 0});  // top-left corner of its rectangle
  EXPECT_NEAR(back.x, -1, 1e-4);
  EXPECT_NEAR(back.y, 2, 1e-4);

  // Without a main-named camera, the first by depth is main; a named one wins.
  auto* low = Object::Create("Other")->AddComponent<Camera>();
  low->depth = -1;
  EXPECT_EQ(Camera::main(), low);
  Camera* named = MakeCamera(5);
  // The highest depth of the three, so only its name can make it main.
  named->depth = 10;
  EXPECT_EQ(Camera::main(), named);
  named->SetEnabled(false);
  EXPECT_EQ(Camera::main(), low);
  auto all = Camera::allCameras();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], low);
  EXPECT_EQ(all[1], side);
}
