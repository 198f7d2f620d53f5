/*
 * Builds the demo scene entirely in code: Build creates the camera, the world objects and then the
 * canvas, using small helpers for anchored rectangles, labels and panels. One white rounded
 * texture, tinted in different colours, serves both the tiles and the panels. After that the
 * tweens and components run by themselves, and DemoDirector on the canvas object adds the custom
 * behaviour: it seeds the particles at the start and answers button clicks. Build fills in the
 * director's pointers as the objects they refer to come into being.
 */
#include "engine/demo/demo_scene.h"

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/widgets.h"

namespace eng {

namespace {

using namespace ui;
// Build registers the tone under this name and Clicked plays it by the same name.
constexpr const char* kBeep = "Demo/beep";

// A white rounded square, tinted by whoever draws it.
TexturePtr RoundedSquare(int size, float radius) {
  eng::Image img;
  img.width = img.height = size;
  // White and opaque throughout; the loop below changes alpha alone, so a tint colours the shape
  // evenly.
  img.rgba.assign((size_t)size * size * 4, 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The nearest point of the square inset by radius. The distance to it rounds the corners and
      // leaves the sides straight. With size 64 and radius 14, pixel (0, 0) is about 19.1 away and
      // gets alpha 0, while (0, 32) is 13.5 away and gets 255. The radius must not exceed half the
      // size, or the clamp bounds would cross.
      float cx = std::clamp(x + 0.5f, radius, size - radius), cy = std::clamp(y + 0.5f, radius, size - radius);
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      img.at(x, y)[3] = (uint8_t)(std::clamp(radius - d + 0.5f, 0.f, 1.f) * 255);
    }
  return Texture::FromImage(std::move(img), "demo-rounded");
}

// Both anchors get the same point, so the rectangle hangs from one spot of its parent with a size
// of its own.
RectTransform* Rect(Object* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto* o = Object::Create(name, parent);
  auto* rt = RectOf(o);
  rt->anchorMin = rt->anchorMax = anchor;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

// The text gets a child object of its own, so the parent can carry a panel image behind it. The
// returned pointer lets the caller change the text or its margins later.
Text* Label(Object* parent, const std::string& s, int size, TextAnchor align, Color c = Color::White()) {
  auto* rt = RectOf(Object::Create("Text", parent));
  rt->Stretch();
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->SetText(s);
  t->fontSize = size;
  t->alignment = align;
  t->SetColor(c);
  return t;
}

// Sliced drawing relies on the sprite's borders to keep the corners unstretched, so pass a sprite
// that has them set.
ui::Image* Panel(RectTransform* rt, SpritePtr sprite, Color c) {
  auto* img = rt->gameObject()->AddComponent<ui::Image>();
  img->sprite = std::move(sprite);
  img->type = ImageType::Sliced;
  img->SetColor(c);
  return img;
}

// Seeds the particles once they are awake, so every run of the demo looks the same.
class DemoDirector : public Component {
 public:
  // Set by Build and not owned here. A null pointer just skips the part that needs it.
  ParticleSystem* particles = nullptr;
  Text* counter = nullptr;
  int clicks = 0;
  void Start() override {
    // Derived from the generator's seed without drawing a number, so the shared random sequence is
    // not shifted. The XOR makes the particle seed differ from the main one.
    if (particles) particles->Seed(Rng().seed() ^ 0x5eedu);
  }
  void Clicked() {
    ++clicks;
    // Stays false when there is no audio service or PlaySound reports failure; the click is
    // counted either way and the label shows the note.
    bool played = false;
    if (auto* a = Engine::Get().Service<AudioService>()) played = a->PlaySound(kBeep, 0.8f);
    if (counter)
      counter->SetText("Clicks: " + std::to_string(clicks) + (played ? "" : "  <color=#FF9A9A>(no sound device)</color>"));
  }
};

void Build(Scene&) {
  Engine& e = Engine::Get();
  // Audio and renderer are both optional here; the scene is built without them too. The tone is
  // generated in memory, so no sound file is needed.
  if (auto* a = e.Service<AudioService>()) a->RegisterClip(kBeep, synth::EncodeWav(synth::Tone(880, 90, 0.4f)));
  if (auto* r = e.Service<Renderer>()) r->SetClearColor(Color::FromRGBA8(24, 32, 52));

  auto* camObj = Object::Create("Main Camera");
  camObj->localPosition = {0, 0, -10};
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 5;
  cam->isMain = true;
  cam->backgroundColor = Color::FromRGBA8(24, 32, 52);

  TexturePtr tex = RoundedSquare(64, 14);
  SpritePtr tile = Sprite::FromTexture(tex, 0.5f, 0.5f, 64);
  SpritePtr panel = Sprite::FromTexture(tex, 0.5f, 0.5f, 100);
  // Borders of 20 are wider than the corner radius of 14, which keeps the curves out of the
  // stretched middle.
  panel->borderL = panel->borderR = panel->borderT = panel->borderB = 20;

  // World: three tiles tweening.
  const Color tileColors[3] = {Color::FromRGBA8(239, 83, 80), Color::FromRGBA8(102, 187, 106), Color::FromRGBA8(66, 165, 245)};
  for (int i = 0; i < 3; ++i) {
    auto* o = Object::Create("Tile " + std::to_string(i));
    o->localPosition = {-1.6f + 1.6f * i, 1.6f, 0};
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = tile;
    sr->SetColor(tileColors[i]);
    sr->sortingOrder = 1;
    switch (i) {
      case 0: DoLocalMoveY(o, 2.2f, 1.2f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo); break;
      // A linear turn of 360 degrees ends at the angle where it began, so the repeat shows no
      // jump.
      case 1: DoRotate(o, 360, 3.f).SetEase(Ease::Linear).SetLoops(-1); break;
      case 2: DoScale(o, 1.4f, 0.8f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo); break;
    }
  }

  // A zigzag line above them.
  auto* lineObj = Object::Create("Line");
  auto* line = lineObj->AddComponent<LineRenderer>();
  std::vector<Vec3> pts;
  // Ten points have nine gaps, hence the 9: x runs from -2.4 to 2.4 while y alternates between 3.3
  // and 3.7.
  for (int i = 0; i < 10; ++i) pts.push_back({-2.4f + i * (4.8f / 9), 3.5f + (i % 2 ? 0.2f : -0.2f), 0});
  line->SetPositions(pts);
  line->startWidth = 0.08f;
  line->endWidth = 0.03f;
  line->startColor = Color::FromRGBA8(255, 241, 118);
  line->endColor = Color::FromRGBA8(255, 167, 38);
  line->sortingOrder = 2;

  // Sparks rising from below the tiles.
  auto* sparks = Object::Create("Sparks");
  sparks->localPosition = {0, 0.4f, 0};
  auto* ps = sparks->AddComponent<ParticleSystem>();
  ps->looping = true;
  ps->duration = 2;
  // With lifetimes of 0.8 to 1.4 seconds, this rate keeps roughly 24 to 42 sparks alive at once.
  ps->rateOverTime = 30;
  ps->startLifetimeMin = 0.8f;
  ps->startLifetimeMax = 1.4f;
  ps->startSpeedMin = 0.8f;
  ps->startSpeedMax = 1.8f;
  ps->startSizeMin = 0.06f;
  ps->startSizeMax = 0.14f;
  ps->direction = 90;
  ps->spread = 70;
  ps->shapeRadius = 0.3f;
  ps->gravity = {0, -0.6f};
  ps->startColor = Color::FromRGBA8(255, 213, 79);
  ps->startColorAlt = Color::FromRGBA8(255, 138, 101);
  // Alpha ends at zero, so a spark fades out instead of vanishing at full strength.
  ps->colorOverLifeEnd = {1, 1, 1, 0};
  ps->sizeOverLifeEnd = 0.3f;
  ps->sortingOrder = 3;

  // Interface.
  auto* canvasObj = Object::Create("Canvas");
  canvasObj->AddComponent<Canvas>();
  auto* director = canvasObj->AddComponent<DemoDirector>();
  director->particles = ps;

  auto* title = Rect(canvasObj, "Title", {0.5f, 1}, {0, -110}, {1000, 140});
  Label(title->gameObject(), "Tilefall <color=#FFD54A>方块消除</color>", 84, TextAnchor::MiddleCenter);

  // Progress: a horizontal bar and a radial timer, both tweened.
  auto* barBg = Rect(canvasObj, "Bar", {0.5f, 0.5f}, {-70, -60}, {760, 56});
  Panel(barBg, panel, Color::FromRGBA8(255, 255, 255, 40));
  auto* barFill = RectOf(Object::Create("Fill", barBg->gameObject()));
  // The inset of 6 leaves a rim of the background panel showing around the fill.
  barFill->Stretch(6, 6, 6, 6);
  auto* fill = barFill->gameObject()->AddComponent<ui::Image>();
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  fill->SetColor(Color::FromRGBA8(102, 187, 106));
  fill->SetFillAmount(0.1f);
  DoFill(fill, 1.f, 2.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  auto* radial = Rect(canvasObj, "Timer", {0.5f, 0.5f}, {400, -60}, {110, 110});
  auto* rad = radial->gameObject()->AddComponent<ui::Image>();
  // A radius of half the size turns the rounded square into a disc, the shape a radial timer
  // needs.
  rad->sprite = Sprite::FromTexture(RoundedSquare(64, 32));
  rad->type = ImageType::Filled;
  rad->fillMethod = FillMethod::Radial360;
  rad->fillOrigin = (int)Origin360::Top;
  rad->SetColor(Color::FromRGBA8(255, 202, 40));
  rad->SetFillAmount(1);
  DoFill(rad, 0.f, 4.f).SetEase(Ease::Linear).SetLoops(-1);

  // A button that plays a sound, and a line that counts the clicks.
  auto* btnRt = Rect(canvasObj, "Button", {0.5f, 0.5f}, {0, -200}, {560, 130});
  Panel(btnRt, panel, Color::FromRGBA8(92, 107, 192));
  auto* btn = btnRt->gameObject()->AddComponent<Button>();
  btn->pressedScale = 0.95f;
  Label(btnRt->gameObject(), "Play sound  播放声音", 48, TextAnchor::MiddleCenter);
  // The lambda holds a bare pointer. The button sits under the canvas object that carries the
  // director, so the two belong to the same object tree.
  btn->onClick.Add(director, [director] { director->Clicked(); });
  auto* counterRt = Rect(canvasObj, "Counter", {0.5f, 0.5f}, {0, -310}, {900, 60});
  director->counter = Label(counterRt->gameObject(), "Clicks: 0", 38, TextAnchor::MiddleCenter, Color::FromRGBA8(200, 210, 230));

  // A scroll list.
  auto* view = Rect(canvasObj, "Scroll View", {0.5f, 0}, {0, 330}, {860, 520});
  Panel(view, panel, Color::FromRGBA8(255, 255, 255, 28));
  view->gameObject()->AddComponent<RectMask2D>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  auto* content = RectOf(Object::Create("Content", view->gameObject()));
  // Anchored to the view's top edge with the pivot at the top, so the list grows downwards and its
  // first row starts in sight.
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  content->sizeDelta = {0, 0};
  auto* list = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  list->padding = {16, 16, 16, 16};
  list->spacing = 10;
  list->childControlWidth = list->childControlHeight = true;
  list->childForceExpandHeight = false;
  // Takes the height from the layout group: 20 rows of 84, 19 gaps of 10 and 32 of padding make
  // 1902, far more than the view's 520, so there is something to scroll.
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = content;
  for (int i = 1; i <= 20; ++i) {
    auto* row = RectOf(Object::Create("Row " + std::to_string(i), content->gameObject()));
    row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 84;
    Panel(row, panel, i % 2 ? Color::FromRGBA8(255, 255, 255, 36) : Color::FromRGBA8(255, 255, 255, 18));
    auto* t = Label(row->gameObject(), "Item " + std::to_string(i) + "   第 " + std::to_string(i) + " 项", 40,
                    TextAnchor::MiddleLeft);
    // Label stretched the text over the whole row; this sets it again with margins, clear of the
    // panel's rounded edge.
    RectOf(t->gameObject())->Stretch(28, 0, 28, 0);
  }
}

}  // namespace

// Stores the builder and creates nothing yet; the objects appear once a load of "Demo" is queued
// and applied.
void RegisterDemoScene(SceneManager& scenes) { scenes.Register("Demo", Build); }

}  // namespace eng
