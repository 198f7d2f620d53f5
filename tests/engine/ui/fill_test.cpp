/*
 * Checks the meshes that images build and the draw commands that come of them. The fill tests call
 * BuildFilled directly and measure area, bounds and texture coordinates, while the slice and
 * aspect tests lay out a canvas and let the image Populate a mesh. The drawing tests step a
 * harness and read the null renderer's last frame, so a change shows there only after another
 * Step. Button positions on screen are worked out after a layout pass, because LocalToScreen
 * depends on it.
 */
#include <algorithm>

#include "engine/render/sdl_renderer.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {
// The box starts inside out, so the first vertex sets all four sides; a mesh without vertices
// leaves it that way.
struct Bounds {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
// Goes over the vertices and not the indices, so a vertex that no triangle uses would still widen
// the box.
Bounds Of(const UiMesh& m) {
  Bounds b;
  for (auto& v : m.vertices) {
    b.x0 = std::min(b.x0, v.x); b.x1 = std::max(b.x1, v.x);
    b.y0 = std::min(b.y0, v.y); b.y1 = std::max(b.y1, v.y);
  }
  return b;
}
}  // namespace

// Fills over a 100 x 100 square (y up): what they cover and where.
struct FillCase {
  const char* name;
  FillMethod method;
  // The meaning depends on the method: in the table 0 is the left for Horizontal but the bottom
  // for Radial360, where 2 is the top.
  int origin;
  bool clockwise;
  float amount;
  // Needed beside the bounds: half of a radial 90 fill is a triangle whose bounds are the whole
  // square, and only its area of 5000 tells it from a full one.
  float area;
  Bounds bounds;
};

TEST(ImageFill, CoversTheRightPart) {
  const FillCase cases[] = {
      {"horizontal quarter from the left", FillMethod::Horizontal, 0, true, 0.25f, 2500, {0, 0, 25, 100}},
      {"horizontal quarter from the right", FillMethod::Horizontal, 1, true, 0.25f, 2500, {75, 0, 100, 100}},
      {"vertical quarter from the top", FillMethod::Vertical, 1, true, 0.25f, 2500, {0, 75, 100, 100}},
      // Half a turn clockwise from the bottom fills the left half; anticlockwise the right.
      {"radial 360 half clockwise", FillMethod::Radial360, 0, true, 0.5f, 5000, {0, 0, 50, 100}},
      {"radial 360 half anticlockwise", FillMethod::Radial360, 0, false, 0.5f, 5000, {50, 0, 100, 100}},
      {"radial 360 quarter from the top", FillMethod::Radial360, 2, true, 0.25f, 2500, {50, 50, 100, 100}},
      {"radial 360 whole", FillMethod::Radial360, 0, true, 1.f, 10000, {0, 0, 100, 100}},
      {"radial 180 half from the bottom", FillMethod::Radial180, 0, true, 0.5f, 5000, {0, 0, 50, 100}},
      {"radial 90 half from the lower left", FillMethod::Radial90, 0, true, 0.5f, 5000, {0, 0, 100, 100}},
      // An eighth of a quarter turn: 11.25 degrees off the left edge, tan = 0.1989.
      {"radial 90 eighth", FillMethod::Radial90, 0, true, 0.125f, 0.5f * 100 * 19.891f, {0, 0, 19.891f, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiMesh m;
    BuildFilled(m, {0, 0, 100, 100}, {0, 0, 1, 1}, Color::White(), c.method, c.origin, c.clockwise, c.amount);
    EXPECT_NEAR(m.Area(), c.area, 1.f);
    Bounds b = Of(m);
    EXPECT_NEAR(b.x0, c.bounds.x0, 0.05f);
    EXPECT_NEAR(b.y0, c.bounds.y0, 0.05f);
    EXPECT_NEAR(b.x1, c.bounds.x1, 0.05f);
    EXPECT_NEAR(b.y1, c.bounds.y1, 0.05f);
    // Texture coordinates follow the positions.
    for (auto& v : m.vertices) {
      // The texture rectangle is the unit square and the positions run 0..100, so dividing by 100
      // gives the expected coordinate, with v rising along with y.
      EXPECT_NEAR(v.u, v.x / 100, 1e-4);
      EXPECT_NEAR(v.v, v.y / 100, 1e-4);
    }
  }
  // An amount of zero must give no triangles at all, not ones without area.
  UiMesh none;
  BuildFilled(none, {0, 0, 100, 100}, {0, 0, 1, 1}, Color::White(), FillMethod::Radial360, 0, true, 0);
  EXPECT_TRUE(none.indices.empty());
}

// Half a turn from the bottom passes two corners of the square, at 45 and 135 degrees. The fan is
// split there to follow the outline, giving sweeps of 45, 90 and 45 degrees.
TEST(ImageFill, RadialHalfIsAFanOfThreeTriangles) {
  UiMesh m;
  BuildFilled(m, {0, 0, 100, 100}, {0, 0, 1, 1}, Color::White(), FillMethod::Radial360, 0, true, 0.5f);
  ASSERT_EQ(m.indices.size(), 9u);
  // Every triangle starts at the centre; the rim runs bottom-middle, lower-left, upper-left, top-middle.
  std::vector<Vec2> rim;
  // Takes the second corner of each triangle; the third corner of the last one, index 8, is added
  // after the loop, making 3 + 1 = 4 rim points. This relies on the order in which the indices are
  // written.
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const Vertex& c = m.vertices[m.indices[i]];
    EXPECT_EQ(Vec2(c.x, c.y), Vec2(50, 50));
    rim.push_back({m.vertices[m.indices[i + 1]].x, m.vertices[m.indices[i + 1]].y});
  }
  rim.push_back({m.vertices[m.indices[8]].x, m.vertices[m.indices[8]].y});
  const Vec2 want[] = {{50, 0}, {0, 0}, {0, 100}, {50, 100}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(rim[i].x, want[i].x, 1e-3);
    EXPECT_NEAR(rim[i].y, want[i].y, 1e-3);
  }
}

TEST(ImageFill, ImageDrawsItsFillOnScreen) {
  tf::test::Harness h(WindowOf(540, 960));
  Canvas* canvas = MakeCanvas();
  auto* rt = MakeRect(canvas->gameObject(), "Bar", {400, 40});  // x 170..370, y 470..490
  auto* img = rt->gameObject()->AddComponent<ui::Image>();
  img->type = ImageType::Filled;
  img->fillMethod = FillMethod::Horizontal;
  img->SetFillAmount(0.25f);
  img->SetColor({1, 0, 0, 1});
  h.Step();
  auto* null = dynamic_cast<NullRenderer*>(h.engine().Service<Renderer>());
  ASSERT_NE(null, nullptr);
  const DrawList& list = null->lastFrame();
  ASSERT_EQ(list.cmds().size(), 1u);
  EXPECT_EQ(list.cmds()[0].layer, layers::kInterfaceBase);
  // Six indices are two triangles: a horizontal fill is a single quad.
  EXPECT_EQ(list.cmds()[0].indexCount, 6);
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (auto& v : list.vertices()) {
    x0 = std::min(x0, v.x); x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y); y1 = std::max(y1, v.y);
  }
  // The bar is 200 pixels wide at this window's half scale, so a quarter of it is 50: from 170 to
  // 220.
  EXPECT_NEAR(x0, 170, 0.01); EXPECT_NEAR(x1, 220, 0.01);
  EXPECT_NEAR(y0, 470, 0.01); EXPECT_NEAR(y1, 490, 0.01);
  // Values outside 0..1 are held at the ends.
  img->SetFillAmount(3);
  EXPECT_EQ(img->fillAmount(), 1);
  img->SetFillAmount(-1);
  EXPECT_EQ(img->fillAmount(), 0);
  h.Step();
  // The bar is the only graphic on the canvas, so at zero fill the frame holds no command, not
  // even an empty one.
  EXPECT_TRUE(null->lastFrame().cmds().empty());
}

TEST(ImageSlice, BordersKeepTheirSize) {
  tf::test::Harness h(WindowOf(1080, 1920));
  Canvas* canvas = MakeCanvas();
  auto* rt = MakeRect(canvas->gameObject(), "Panel", {300, 200});
  auto* img = rt->gameObject()->AddComponent<ui::Image>();
  eng::Image px;
  px.width = px.height = 30;
  px.rgba.assign(30 * 30 * 4, 255);
  img->sprite = Sprite::FromTexture(Texture::FromImage(std::move(px)));
  img->sprite->borderL = img->sprite->borderR = img->sprite->borderT = img->sprite->borderB = 10;
  img->type = ImageType::Sliced;
  // Populate is called by hand below and no frame is stepped, so the layout is brought up to date
  // here.
  Canvas::ForceUpdateCanvases();
  UiMesh m;
  img->Populate(m);
  // Nine pieces of two triangles each, 6 indices a piece, make 54.
  ASSERT_EQ(m.indices.size(), 9u * 6);
  // The lower-left corner piece is 10 x 10 and maps to the sprite's 10-pixel corner.
  const Vertex* v = &m.vertices[0];
  // Positions are relative to the pivot in the middle, so a width of 300 starts at -150. Vertices
  // 0 and 2 are opposite corners of the first piece.
  EXPECT_NEAR(v[0].x, -150, 1e-3); EXPECT_NEAR(v[2].x, -140, 1e-3);
  EXPECT_NEAR(v[0].y, -100, 1e-3); EXPECT_NEAR(v[2].y, -90, 1e-3);
  EXPECT_NEAR(v[2].u, 10.f / 30, 1e-4);
  EXPECT_NEAR(v[0].v, 1, 1e-4);  // texture rows run downwards
  // Ten pixels up from the bottom of 30 rows is row 20 counted from the top.
  EXPECT_NEAR(v[2].v, 20.f / 30, 1e-4);
  EXPECT_NEAR(m.Area(), 300 * 200, 0.5f);
  img->fillCenter = false;
  m.Clear();
  img->Populate(m);
  // Without the centre only the frame is left: 60000 - 280 * 180 = 9600.
  EXPECT_NEAR(m.Area(), 300 * 200 - 280 * 180, 0.5f);
}

TEST(CanvasDrawing, GroupsFadeAndCanvasesLayer) {
  tf::test::Harness h(WindowOf(540, 960));
  Canvas* low = MakeCanvas(3, "Low");
  Canvas* high = MakeCanvas(-2, "High");
  // Replaces the -2 given at creation, so the layer of 7 checked below shows that the current
  // value counts.
  high->sortingOrder = 7;
  auto* a = MakeRect(low->gameObject(), "A", {100, 100});
  auto* img = a->gameObject()->AddComponent<ui::Image>();
  img->SetColor({1, 1, 1, 0.8f});
  auto* group = a->gameObject()->AddComponent<CanvasGroup>();
  group->SetAlpha(0.5f);
  Button* b = MakeButton(high->gameObject(), "B", {100, 100}, {300, 0});
  b->pressedColor = {0.5f, 0.25f, 1, 1};
  Canvas::ForceUpdateCanvases();
  // The pointer stays down over the Step, so the frame is drawn with the button pressed.
  h.PointerDown(RectOf(b->gameObject())->LocalToScreen({0, 0}));
  h.Step();
  auto* null = dynamic_cast<NullRenderer*>(h.engine().Service<Renderer>());
  const DrawList& list = null->lastFrame();
  ASSERT_EQ(list.cmds().size(), 2u);
  // Lower order first, each in its canvas's layer.
  EXPECT_EQ(list.cmds()[0].layer, layers::kInterfaceBase + 3);
  EXPECT_EQ(list.cmds()[1].layer, layers::kInterfaceBase + 7);
  // The group's alpha multiplies the image's own: 0.8 * 0.5 = 0.4.
  EXPECT_NEAR(list.vertices()[list.cmds()[0].firstVertex].color.a, 0.4f, 1e-4);
  // The pressed look tints the button's own colour.
  const Color& pressed = list.vertices()[list.cmds()[1].firstVertex].color;
  EXPECT_NEAR(pressed.r, 0.5f, 1e-4);
  EXPECT_NEAR(pressed.g, 0.25f, 1e-4);
  // The tint goes into the drawn vertices only; the image keeps its colour, so nothing has to be
  // restored on release.
  EXPECT_EQ(b->GetComponent<ui::Image>()->color(), Color::White());
  h.PointerUp({0, 0});
  group->SetAlpha(0);
  h.Step();
  // A group at alpha 0 drops its image's command altogether. The one left is the button's, whose
  // red is back from 0.5 to 1 after the release.
  ASSERT_EQ(null->lastFrame().cmds().size(), 1u);
  EXPECT_NEAR(null->lastFrame().vertices()[0].color.r, 1, 1e-4);
}

TEST(CanvasDrawing, NestedCanvasOverridesTheOrder) {
  tf::test::Harness h(WindowOf(540, 960));
  Canvas* root = MakeCanvas(0, "Root");
  auto* popup = MakeRect(root->gameObject(), "Popup", {200, 200});
  auto* nested = popup->gameObject()->AddComponent<Canvas>();
  nested->overrideSorting = true;
  nested->sortingOrder = 9;
  popup->gameObject()->AddComponent<ui::Image>();
  auto* under = MakeRect(root->gameObject(), "Later", {100, 100});  // later sibling, lower layer
  under->gameObject()->AddComponent<ui::Image>();
  Button* onPopup = MakeButton(popup->gameObject(), "OK", {100, 100});
  int clicks = 0;
  onPopup->onClick.Add([&] { ++clicks; });
  h.Step();
  auto* null = dynamic_cast<NullRenderer*>(h.engine().Service<Renderer>());
  std::vector<int> layersDrawn;
  for (auto& c : null->lastFrame().cmds()) layersDrawn.push_back(c.layer - layers::kInterfaceBase);
  // "Later" is drawn first in the root's layer 0, then the popup's image and its button, both in
  // layer 9 through the nested canvas.
  EXPECT_EQ(layersDrawn, (std::vector<int>{0, 9, 9}));
  // The nested canvas keeps its parent's scale and place.
  EXPECT_EQ(nested->scaleFactor(), root->scaleFactor());
  ExpectRect(popup->ScreenRect(), 220, 430, 100, 100);
  // Its order counts for the pointer too, above the later sibling.
  h.Tap({270, 480});
  EXPECT_EQ(clicks, 1);
}

TEST(ImageLooks, PreserveAspectAndSpriteSwap) {
  tf::test::Harness h(WindowOf(1080, 1920));
  Canvas* canvas = MakeCanvas();
  // Makes a new plain white sprite on each call. Those of equal size look alike, so the swap
  // checks below compare which sprite is set, not its pixels.
  auto make = [](int w, int hgt) {
    eng::Image px;
    px.width = w;
    px.height = hgt;
    px.rgba.assign((size_t)w * hgt * 4, 255);
    return Sprite::FromTexture(Texture::FromImage(std::move(px)));
  };
  auto* rt = MakeRect(canvas->gameObject(), "Wide", {100, 100});
  auto* img = rt->gameObject()->AddComponent<ui::Image>();
  img->sprite = make(40, 20);
  img->preserveAspect = true;
  Canvas::ForceUpdateCanvases();
  UiMesh m;
  img->Populate(m);
  Bounds b = Of(m);
  // 2:1 inside a square: full width, half height, centred on the pivot.
  EXPECT_NEAR(b.x0, -50, 1e-3); EXPECT_NEAR(b.x1, 50, 1e-3);
  EXPECT_NEAR(b.y0, -25, 1e-3); EXPECT_NEAR(b.y1, 25, 1e-3);

  SpritePtr normal = make(8, 8), pressed = make(8, 8), disabled = make(8, 8);
  Button* button = MakeButton(canvas->gameObject(), "Swap", {200, 200}, {0, 400});
  auto* look = button->GetComponent<ui::Image>();
  look->sprite = normal;
  button->transition = Selectable::Transition::SpriteSwap;
  button->pressedSprite = pressed;
  button->disabledSprite = disabled;
  h.Step();
  Vec2 at = RectOf(button->gameObject())->LocalToScreen({0, 0});
  h.PointerDown(at);
  h.Step();
  EXPECT_EQ(look->sprite, pressed);
  h.PointerUp(at);
  h.Step();
  EXPECT_EQ(look->sprite, normal);
  button->SetInteractable(false);
  // Switching interactable changes the sprite at once, with no Step in between.
  EXPECT_EQ(look->sprite, disabled);
  button->SetInteractable(true);
  EXPECT_EQ(look->sprite, normal);
}
