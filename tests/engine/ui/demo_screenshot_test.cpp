#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/demo/demo_scene.h"
#include "engine/render/sdl_renderer.h"
#include "engine/ui/text.h"
#include "support/harness.h"
#include "support/picture_compare.h"

// The demo scene after a fixed number of frames, headless, compared with the committed picture.
// When the look changes on purpose, regenerate the reference with
//   TILEFALL_UPDATE_REFERENCE=1 build/tests/tilefall_tests --gtest_filter='DemoScene.*'
// and look at tests/engine/ui/reference/demo.png before committing it.
TEST(DemoScene, LooksLikeTheReference) {
  tf::test::HarnessOptions o;
  o.seed = 7;
  o.setup = [](eng::Engine& e) {
    e.clock().SetFixed(1767225600000);  // 2026-01-01 00:00 UTC
    eng::RegisterDemoScene(e.scenes());
  };
  tf::test::Harness h(o);
  h.LoadScene("Demo");
  h.Step(75);  // 1.25 s of game time: tweens and particles mid-way
  auto* null = dynamic_cast<eng::NullRenderer*>(h.engine().Service<eng::Renderer>());
  ASSERT_NE(null, nullptr);
  eng::Image shot = null->Capture();
  ASSERT_EQ(shot.width, 540);
  ASSERT_EQ(shot.height, 960);

  const std::string ref = std::string(TILEFALL_SOURCE_DIR) + "/tests/engine/ui/reference/demo.png";
  if (tf::test::UpdatingReferences()) {
    ASSERT_TRUE(shot.SavePng(ref));
    GTEST_SKIP() << "reference written to " << ref;
  }
  eng::Image want = eng::Image::LoadPng(ref);
  ASSERT_FALSE(want.empty()) << "missing " << ref;
  ASSERT_EQ(want.width, shot.width);
  ASSERT_EQ(want.height, shot.height);
  const double share = tf::test::DifferingShare(shot, want);
  if (share > 0.005) shot.SavePng(std::string(TILEFALL_BINARY_DIR) + "/demo_actual.png");
  EXPECT_LE(share, 0.005) << share * 100 << " % of the pixels differ; this run's picture is in the build folder as demo_actual.png";
}

TEST(DemoScene, ButtonCountsClicksWithoutASoundDevice) {
  tf::test::HarnessOptions o;
  o.setup = [](eng::Engine& e) { eng::RegisterDemoScene(e.scenes()); };
  tf::test::Harness h(o);
  h.LoadScene("Demo");
  h.Step();
  // The button sits 200 canvas units below the centre: (270, 580) on a 540 x 960 window.
  h.Tap({270, 580});
  h.Step();
  auto* counter = h.engine().scenes().active()->FindRoot("Canvas")->Find("Counter/Text");
  ASSERT_NE(counter, nullptr);
  auto* t = counter->GetComponent<eng::ui::Text>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(eng::ui::StripRichText(t->text()), "Clicks: 1  (no sound device)");
  EXPECT_FALSE(h.engine().input().worldPointerDown());
}
