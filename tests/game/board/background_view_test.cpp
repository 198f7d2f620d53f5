// The level background as the screen shows it: the smooth cover is made far smaller than the
// screen and stretched over it, so its edges must still reach the screen's edges.
#include <algorithm>

#include "board_fixture.h"
#include "engine/render/sdl_renderer.h"
#include "game/board/background_theme.h"
#include "game/board/level_manager.h"

namespace tf::test {
namespace {

class BackgroundView : public BoardScene {
 protected:
  void TearDown() override {
    BackGroundTheme::Override(0);
    BoardScene::TearDown();
  }
  eng::NullRenderer* Null() { return dynamic_cast<eng::NullRenderer*>(harness->engine().Service<eng::Renderer>()); }
};

int Brightness(const eng::Image& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return p[0] + p[1] + p[2];
}

TEST_F(BackgroundView, TheSmallCoverIsStretchedOverTheWholeScreen) {
  BackGroundTheme::Override(1);
  Play(MakeLevel({"w1 w2"}));
  auto* lm = eng::Object::FindObjectOfType<LevelManager>();
  ASSERT_TRUE(lm && lm->cover);
  // The strip along the top and the corners would hide the cover's edges.
  for (eng::Object* o : {lm->center, lm->leaf})
    if (o) o->SetActive(false);
  harness->Step();
  ASSERT_TRUE(lm->cover->activeInHierarchy());
  eng::NullRenderer* null = Null();
  ASSERT_NE(null, nullptr);

  // Its one command spans the screen and the whole texture, which holds far fewer texels.
  const eng::DrawList& list = null->lastFrame();
  const eng::DrawList::Cmd* cover = nullptr;
  for (const auto& c : list.cmds())
    if (c.texture && c.texture->path == BackGroundTheme::Folder(1) + "Cover") cover = &c;
  ASSERT_NE(cover, nullptr);
  EXPECT_LT(cover->texture->width() * cover->texture->height(), null->width() * null->height() / 4);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f, u1 = -1e9f, v0 = 1e9f, v1 = -1e9f;
  for (int i = 0; i < cover->vertexCount; ++i) {
    const eng::Vertex& v = list.vertices()[cover->firstVertex + i];
    x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    u0 = std::min(u0, v.u), u1 = std::max(u1, v.u), v0 = std::min(v0, v.v), v1 = std::max(v1, v.v);
  }
  EXPECT_NEAR(x0, 0, 0.5f);
  EXPECT_NEAR(y0, 0, 0.5f);
  EXPECT_NEAR(x1, null->width(), 0.5f);
  EXPECT_NEAR(y1, null->height(), 0.5f);
  EXPECT_NEAR(u0, 0, 1e-4f);
  EXPECT_NEAR(v0, 0, 1e-4f);
  EXPECT_NEAR(u1, 1, 1e-4f);
  EXPECT_NEAR(v1, 1, 1e-4f);

  // Drawn, it darkens the screen's edges up to the last pixel and leaves the middle as it is.
  const eng::Image with = null->Capture();
  lm->cover->SetActive(false);
  harness->Step();
  const eng::Image without = null->Capture();
  ASSERT_EQ(with.width, without.width);
  const int w = with.width, h = with.height;
  const int mx = w / 2, my = h / 2;
  EXPECT_LE(std::abs(Brightness(with, mx, my) - Brightness(without, mx, my)), 3);
  for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {mx, 0}, {mx, h - 1}})
    EXPECT_LT(Brightness(with, x, y), Brightness(without, x, y) * 0.85) << x << "," << y;
}

}  // namespace
}  // namespace tf::test
