#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/sdl_renderer.h"
#include "engine/resources/resources.h"
#include "game/scenes/screen_gallery.h"
#include "support/harness.h"
#include "support/picture_compare.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// Every shipped template alone at 1080 x 1920 with its sample data, as `tilefall --screen`
// shows it, compared with its committed picture tests/game/scenes/screens/<path>.png. After a
// change of look on purpose, or for a new template, draw the pictures again with
//   TILEFALL_UPDATE_REFERENCE=1 build/tests/tilefall_tests --gtest_filter='Screens.*'
// and look at each one before committing it.
TEST(Screens, EveryTemplateLooksLikeItsReference) {
  const auto screens = ListScreens(eng::Resources(TILEFALL_TEST_ASSET_DIR));
  ASSERT_FALSE(screens.empty());
  const fs::path refs = fs::path(TILEFALL_SOURCE_DIR) / "tests/game/scenes/screens";
  const fs::path actual = fs::path(TILEFALL_BINARY_DIR) / "screens_actual";
  for (const auto& path : screens) {
    SCOPED_TRACE(path);
    test::HarnessOptions o;
    o.windowWidth = 1080;
    o.windowHeight = 1920;
    o.setup = [&](eng::Engine& e) {
      e.clock().SetFixed(1767225600000);  // 2026-01-01 00:00 UTC
      RegisterScreenGallery(e, path);
    };
    test::Harness h(o);
    h.LoadScene(kScreenGalleryScene);
    h.Step(12);  // the basic scene, the template, its sample data and its labels' language
    eng::Object* gallery = nullptr;
    for (eng::Scene* s : h.engine().scenes().loaded())
      if (!gallery) gallery = s->FindRoot("Gallery");
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->Find("Error"), nullptr) << "the template could not be made; see the log";
    auto* null = dynamic_cast<eng::NullRenderer*>(h.engine().Service<eng::Renderer>());
    ASSERT_NE(null, nullptr);
    eng::Image shot = null->Capture();
    ASSERT_EQ(shot.width, 1080);

    const fs::path ref = refs / (path + ".png");
    if (test::UpdatingReferences()) {
      fs::create_directories(ref.parent_path());
      EXPECT_TRUE(shot.SavePng(ref.string()));
      continue;
    }
    eng::Image want = eng::Image::LoadPng(ref.string());
    if (want.empty()) {
      ADD_FAILURE() << "no reference picture for '" << path << "' (" << ref.string()
                    << "); draw it with TILEFALL_UPDATE_REFERENCE=1 build/tests/tilefall_tests "
                       "--gtest_filter='Screens.*', look at it and commit it";
      continue;
    }
    const double share = test::DifferingShare(shot, want);
    if (share > 0.005) {
      fs::create_directories((actual / path).parent_path());
      shot.SavePng((actual / (path + ".png")).string());
    }
    EXPECT_LE(share, 0.005) << share * 100 << " % of the pixels differ from " << ref.string()
                            << "; this run's picture is " << (actual / (path + ".png")).string();
  }
  if (test::UpdatingReferences()) GTEST_SKIP() << "reference pictures written to " << refs.string();
}

// What a player or developer types: the list, and a name that is not a template.
TEST(Screens, TheGalleryListsEveryTemplateAndRefusesAnUnknownOne) {
  const std::string bin = std::string(TILEFALL_BINARY_DIR) + "/tilefall";
  FILE* p = popen((bin + " --screen list 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0);
  std::string want;
  for (const auto& s : ListScreens(eng::Resources(TILEFALL_TEST_ASSET_DIR))) want += s + "\n";
  EXPECT_EQ(out, want);
  for (const char* must : {"Dialogs/YesNoDialog\n", "UI/LevelTopBar\n"}) EXPECT_NE(out.find(must), std::string::npos);
  EXPECT_NE(std::system((bin + " --headless --screen Dialogs/Nothing --frames 1 > /dev/null 2>&1").c_str()), 0);
}

}  // namespace
}  // namespace tf
