#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/demo/demo_scene.h"
#include "engine/render/sdl_renderer.h"
#include "engine/ui/text.h"
#include "support/harness.h"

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
  const char* update = std::getenv("TILEFALL_UPDATE_REFERENCE");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(shot.SavePng(ref));
    GTEST_SKIP() << "reference written to " << ref;
  }
  eng::Image want = eng::Image::LoadPng(ref);
  ASSERT_FALSE(want.empty()) << "missing " << ref;
  ASSERT_EQ(want.width, shot.width);
  ASSERT_EQ(want.height, shot.height);
  // Font rasterisers differ by a shade here and there; a moved or missing piece differs a lot.
  int off = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const uint8_t *a = shot.at(x, y), *b = want.at(x, y);
      for (int k = 0; k < 3; ++k)
        if (std::abs(a[k] - b[k]) > 48) {
          ++off;
          break;
        }
    }
  double share = (double)off / (shot.width * shot.height);
  if (share > 0.005) shot.SavePng(std::string(TILEFALL_BINARY_DIR) + "/demo_actual.png");
  EXPECT_LE(share, 0.005) << off << " pixels differ; this run's picture is in the build folder as demo_actual.png";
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
