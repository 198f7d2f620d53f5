// Two look-only scenes: every tile picture of every theme ("Tiles") and every background theme
// ("Backgrounds"), for checking the art in a window or a screenshot.
#include "game/board/gallery_scenes.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "game/board/background_theme.h"
#include "game/board/mahjong.h"

namespace tf {

using eng::Object;
using eng::SpriteRenderer;
using eng::Vec2;

namespace {

// Fetches the service at each call, so this code keeps no pointer to it between scenes.
eng::Resources* Res() { return eng::Engine::Get().Service<eng::Resources>(); }

// Fits the whole content into the view. The orthographic size is half the visible height, so the
// content's width is first turned into the height it needs on this screen, and the larger demand
// wins. Backgrounds are 18.5 by 32.5: on a 1080 x 1920 screen the width asks for 9.25 * 1920 /
// 1080 = 16.44 and the height for 16.25, so the size is 16.44 plus the 0.4 margin.
eng::Camera* MakeCamera(eng::Scene& scene, float contentW, float contentH, eng::Color bg) {
  Object* camObj = Object::CreateIn(&scene, "Main Camera");
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->isMain = true;
  cam->backgroundColor = bg;
  // A screen side of 0 is raised to 1, which keeps the ratio below free of a division by zero.
  float sw = (float)std::max(1, eng::Camera::ScreenWidth()), sh = (float)std::max(1, eng::Camera::ScreenHeight());
  cam->orthographicSize = std::max(contentH / 2, contentW / 2 * sh / sw) + 0.4f;
  return cam;
}

SpriteRenderer* Picture(Object* parent, const std::string& path, Vec2 at, std::optional<Vec2> size, int order = 0,
                        float pivotX = 0.5f, float pivotY = 0.5f) {
  Object* o = Object::Create(path, parent);
  o->localPosition = at;
  auto* sr = o->AddComponent<SpriteRenderer>(Res()->LoadSprite(path, pivotX, pivotY));
  sr->size = size;
  sr->sortingOrder = order;
  return sr;
}

// Lays the sheet out with a cursor: y is the centre of the current row and moves down by dy after
// each one, while columns are counted from x0, the centre of the leftmost cell. With 11 columns of
// 1.26 the width is 13.86 and x0 is -6.3.
void BuildTiles(eng::Scene& scene) {
  RegisterBoardTemplates();
  const float dx = 1.26f, dy = 1.62f, gap = 0.45f;
  const int cols = 11;
  const MahjongTypes suits[] = {MahjongTypes::wan, MahjongTypes::tong, MahjongTypes::tiao, MahjongTypes::feng};
  // Four themes times four suits, plus the three mixed rows at the end; height adds the gap that
  // follows each theme. Adding a row below means raising this count, or the camera cuts it off.
  const int rows = 16 + 3;
  float width = cols * dx, height = rows * dy + 4 * gap;
  MakeCamera(scene, width, height, eng::Color::FromRGBA8(38, 50, 56));
  Object* root = Object::CreateIn(&scene, "Gallery");
  float x0 = -width / 2 + dx / 2, y = height / 2 - dy / 2;
  auto tile = [&](Vec2 at, int theme, MahjongContent c) {
    Mahjong* m = BuildPiece<Mahjong>(root, std::string(KindName(c.type)) + "_" + std::to_string(c.number));
    // The override is set before SetMahjong, so it is already in place when the content is
    // applied.
    m->themeOverride = theme;
    m->object()->localPosition = at;
    m->SetMahjong(c);
    return m;
  };
  // Per theme: the nine faces of each suit on their back, the bare back, and a gold tile.
  for (int theme = 1; theme <= 4; ++theme) {
    for (MahjongTypes s : suits) {
      for (int n = 1; n <= 9; ++n) tile({x0 + (n - 1) * dx, y}, theme, {s, n});
      Picture(root, Mahjong::BackPath(s, theme), {x0 + 9 * dx, y}, Mahjong::kFaceSize, tile_order::kBack);
      tile({x0 + 10 * dx, y}, theme, {s, 5, false, false, true});
      y -= dy;
    }
    y -= gap;
  }
  // Locks, number hints, goal pictures, board pieces and boosts.
  tile({x0, y}, 1, {MahjongTypes::wan, 3, false, false, false, 1});
  tile({x0 + dx, y}, 1, {MahjongTypes::tong, 7, false, false, false, 2});
  tile({x0 + 2 * dx, y}, 2, {MahjongTypes::tiao, 4, false, false, false, 2});
  // Starts at column 3, right after the three locked tiles, and number 8 ends in column 10, the
  // last one. Number 9 therefore goes at the end of the next row.
  for (int n = 1; n <= 8; ++n)
    Picture(root, "Textures/Mahjong/Number/" + std::to_string(n), {x0 + (2 + n) * dx, y}, Vec2{0.6f, 0.6f});
  y -= dy;
  const char* items[] = {"bubble", "balloon", "apple", "chest", "toy"};
  for (int i = 0; i < 5; ++i) Picture(root, std::string("Textures/Items/") + items[i], {x0 + i * dx, y}, Vec2{1.1f, 1.1f});
  const char* pieces[] = {"Board/Bubble", "Board/AppleTree", "Board/Balloon", "Board/Chest", "Board/Toy"};
  // These take columns 5 to 9, beside the five item pictures. A piece that can't be instantiated
  // leaves its cell empty and the others keep their places.
  for (int i = 0; i < 5; ++i)
    if (Object* p = Res()->Instantiate(pieces[i], root)) p->localPosition = {x0 + (5 + i) * dx, y, 0};
  Picture(root, "Textures/Mahjong/Number/9", {x0 + 10 * dx, y}, Vec2{0.6f, 0.6f});
  y -= dy;
  for (int n = 1; n <= 8; ++n) Picture(root, "Textures/Boost/" + std::to_string(n), {x0 + (n - 1) * dx, y}, Vec2{1.15f, 1.15f});
  Picture(root, "Textures/Effects/spark", {x0 + 8 * dx, y}, Vec2{0.8f, 0.8f});
  Picture(root, "Textures/Effects/star", {x0 + 9 * dx, y}, Vec2{0.8f, 0.8f});
  Picture(root, "Textures/Effects/ice_1", {x0 + 10 * dx, y}, Vec2{0.7f, 0.7f});
}

// Stacks each theme by sorting order: background 0, cover 1, centre 2, corners 3.
void BuildBackgrounds(eng::Scene& scene) {
  const float pw = 9.f, ph = 16.f, gap = 0.5f;
  MakeCamera(scene, 2 * pw + gap, 2 * ph + gap, eng::Color::FromRGBA8(30, 30, 30));
  Object* root = Object::CreateIn(&scene, "Gallery");
  for (int t = 1; t <= 4; ++t) {
    std::string dir = "Textures/GameBG/Theme_" + std::to_string(t) + "/";
    Object* panel = Object::Create("Theme_" + std::to_string(t), root);
    // Themes fill a 2 x 2 block from the top left. For t = 3 the column is 2 % 2 = 0 and the row 2
    // / 2 = 1, so the panel is centred at (-4.75, -8.25).
    panel->localPosition = {((t - 1) % 2 == 0 ? -1.f : 1.f) * (pw + gap) / 2, ((t - 1) / 2 == 0 ? 1.f : -1.f) * (ph + gap) / 2, 0};
    auto bg = Res()->LoadSprite(dir + "BG");
    // Without the background there is no width to derive the scale from, so the panel stays empty.
    if (!bg) continue;
    float scale = pw / bg->widthUnits();  // the pictures keep their proportions to the background
    Picture(panel, dir + "BG", {0, 0}, Vec2{pw, ph}, 0);
    if (!Res()->FindFile(dir + "Cover", {".png"}).empty()) Picture(panel, dir + "Cover", {0, 0}, Vec2{pw, ph}, 1);
    // The sprite hangs from the panel's top edge: its pivot is at its own top, and it is placed at
    // ph / 2. It spans the full width, with only its height following the scale.
    if (auto c = Res()->FindFile(dir + "Center", {".png"}).empty() ? nullptr : Res()->LoadSprite(dir + "Center", 0.5f, 1.f))
      Picture(panel, dir + "Center", {0, ph / 2}, Vec2{pw, c->heightUnits() * scale}, 2, 0.5f, 1.f);
    for (const BackGroundTheme::Corner& c : BackGroundTheme::kCorners) {
      bool flipX = false, flipY = false;
      eng::SpritePtr s = BackGroundTheme::CornerSprite(dir, c, flipX, flipY);
      if (!s) continue;
      Object* o = Object::Create(c.picture, panel);
      // The corner's pivot doubles as its place on the panel, as a fraction of the size: (0, 1)
      // gives (-4.5, 8), the top left.
      o->localPosition = {(c.pivotX - 0.5f) * pw, (c.pivotY - 0.5f) * ph, 0};
      auto* sr = o->AddComponent<SpriteRenderer>(s);
      sr->size = Vec2{s->widthUnits() * scale, s->heightUnits() * scale};
      sr->sortingOrder = 3;
      sr->flipX = flipX;
      sr->flipY = flipY;
    }
  }
}

}  // namespace

// Each builder receives the scene it has to fill and keeps nothing between calls.
void RegisterBoardGalleryScenes(eng::SceneManager& scenes) {
  scenes.Register("Tiles", BuildTiles);
  scenes.Register("Backgrounds", BuildBackgrounds);
}

}  // namespace tf
