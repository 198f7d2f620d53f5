#include "game/level_ui/top_bar.h"

#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/board/score.h"
#include "game/level_ui/goal.h"

namespace tf {

namespace {

using eng::Vec2;
using eng::ui::RectOf;

eng::SpritePtr Art(const std::string& name, int border = 0) {
  auto s = eng::Res().LoadSprite("Textures/LevelUI/" + name);
  if (!s || border == 0) return s;
  // A copy: the cached sprite stays whole for anyone else.
  auto sliced = std::make_shared<eng::Sprite>(*s);
  sliced->borderL = sliced->borderB = sliced->borderR = sliced->borderT = border;
  return sliced;
}

eng::Object* Node(eng::Object* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size,
                  Vec2 pos) {
  auto* o = eng::Object::Create(name, parent);
  auto* rt = RectOf(o);
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->sizeDelta = size;
  rt->anchoredPosition = pos;
  return o;
}

// Pictures on the bar are display only: every touch goes on to the board.
eng::ui::Image* Picture(eng::Object* o, eng::SpritePtr sprite, eng::Color fallback) {
  auto* img = o->AddComponent<eng::ui::Image>();
  img->raycastTarget = false;
  img->sprite = std::move(sprite);
  if (img->sprite && (img->sprite->borderL > 0)) img->type = eng::ui::ImageType::Sliced;
  if (!img->sprite) img->SetColor(fallback);
  return img;
}

eng::ui::Text* Label(eng::Object* o, int size, eng::ui::TextAnchor align, eng::Color color) {
  auto* t = o->AddComponent<eng::ui::Text>();
  t->fontSize = size;
  t->bold = true;
  t->alignment = align;
  t->horizontalOverflow = eng::ui::HorizontalWrapMode::Overflow;
  t->SetColor(color);
  return t;
}

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr float kBarHeight = 230;  // reference units of a 1920-high screen
constexpr float kBarWidth = 280;
const eng::Color kInk = eng::Color::White();
const eng::Color kGold = eng::Color::FromRGBA8(255, 226, 110);

}  // namespace

void RegisterLevelTopBarTemplates() {
  auto& res = eng::Res();
  res.RegisterTemplate(GoalItem::kTemplatePath, [](eng::Object* parent) { return BuildGoalItem(parent); });
  res.RegisterTemplate(Combo::kTemplatePath, [](eng::Object* parent) { return BuildComboBanner(parent); });
}

LevelTopBar BuildLevelTopBar(eng::Object* canvasParent) {
  LevelTopBar out;
  // Full screen on the safe area, pivot in the middle: the combo banner rises from its centre.
  out.root = eng::Object::Create("LevelTopBar", canvasParent);
  RectOf(out.root)->Stretch();
  out.root->AddComponent<eng::ui::SafeArea>();

  // One strip along the top, low enough to leave the hanging tile in view.
  out.bar = Node(out.root, "TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, kBarHeight}, {0, 0});
  Picture(out.bar, Art("top_bar", 48), eng::Color::FromRGBA8(28, 44, 78, 230));

  // Steps left, or the player's avatar on levels without a limit.
  auto* steps = Node(out.bar, "Steps", {0, 1}, {0, 1}, {0, 1}, {170, 170}, {22, -30});
  Picture(steps, Art("step_badge"), eng::Color::FromRGBA8(60, 96, 160));
  auto* stepText = Node(steps, "StepLabel", kCentre, kCentre, kCentre, {170, 100}, {0, 2});
  auto* stepLabel = Label(stepText, 72, eng::ui::TextAnchor::MiddleCenter, kInk);
  auto* avatar = Node(steps, "Avatar", kCentre, kCentre, kCentre, {130, 130}, {0, 0});
  auto* avatarImage = Picture(avatar, Art("avatar"), eng::Color::FromRGBA8(240, 200, 140));
  avatar->SetActive(false);

  // Goals, laid out in a row in the middle of their panel.
  constexpr float kGoalLeft = 210, kGoalRight = 372;
  auto* goalPanel = Node(out.bar, "GoalPanel", {0, 1}, {1, 1}, {0.5f, 1}, {-(kGoalLeft + kGoalRight), 176},
                         {(kGoalLeft - kGoalRight) / 2.f, -27});
  Picture(goalPanel, Art("goal_panel", 32), eng::Color::FromRGBA8(255, 255, 255, 40));
  auto* content = eng::Object::Create("Content", goalPanel);
  RectOf(content)->Stretch(10, 6, 10, 6);
  auto* row = content->AddComponent<eng::ui::HorizontalLayoutGroup>();
  row->spacing = 12;
  row->childAlignment = eng::ui::TextAnchor::MiddleCenter;
  row->childForceExpandWidth = row->childForceExpandHeight = false;

  // Title, score, its bar and the star marks, stacked on the right. The score is a child of
  // the strip, so its combo banners rise from the middle of the screen.
  auto* title = Node(out.bar, "LevelTitle", {1, 1}, {1, 1}, {0.5f, 1}, {340, 46}, {-14 - 175, -12});
  out.title = Label(title, 34, eng::ui::TextAnchor::MiddleCenter, kInk);
  auto* scorePanel = Node(out.bar, "Score", {1, 1}, {1, 1}, {1, 1}, {350, kBarHeight - 20}, {-14, -10});
  auto* scoreText = Node(scorePanel, "ScoreLabel", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {340, 64}, {0, -48});
  auto* scoreLabel = Label(scoreText, 54, eng::ui::TextAnchor::MiddleCenter, kGold);
  scoreLabel->SetText("0");
  auto* bar = Node(scorePanel, "Bar", {0.5f, 0}, {0.5f, 0}, kCentre, {kBarWidth, 28}, {-8, 40});
  Picture(bar, Art("bar_bg", 13), eng::Color::FromRGBA8(16, 24, 44));
  auto* fill = eng::Object::Create("Fill", bar);
  RectOf(fill)->Stretch();
  auto* progress = Picture(fill, Art("bar_fill"), eng::Color::FromRGBA8(255, 196, 60));
  progress->type = eng::ui::ImageType::Filled;
  progress->fillMethod = eng::ui::FillMethod::Horizontal;
  progress->fillOrigin = (int)eng::ui::OriginHorizontal::Left;
  progress->SetFillAmount(0);

  auto* score = scorePanel->AddComponent<Score>();
  score->scoreLabel = scoreLabel;
  score->stepLabel = stepLabel;
  score->avatarImage = avatarImage;
  score->scoreProgress = progress;
  for (int i = 0; i < 3; ++i) {
    std::string name = "StarHolder" + std::to_string(i);
    // Mark 2 sits at the bar's end; marks 0 and 1 move to their thresholds when a level loads.
    float x = i == 2 ? kBarWidth / 2 : (i - 1) * kBarWidth / 4;
    auto* holder = Node(bar, name.c_str(), kCentre, kCentre, kCentre, {62, 62}, {x, 0});
    Picture(holder, Art("star_empty"), eng::Color::FromRGBA8(90, 100, 130));
    auto* mark = Node(holder, "Star", kCentre, kCentre, kCentre, {62, 62}, {0, 0});
    score->Stars[i] = Picture(mark, Art("star"), kGold);
    mark->SetActive(false);
  }
  out.score = score;
  // Added after the score so the score hears every match first: the match that meets the last
  // goal (and wins at once) is then in the total the win stores and posts.
  out.goal = goalPanel->AddComponent<Goal>();
  out.goal->content = content;
  score->goal = out.goal;
  out.goal->score = score;
  return out;
}

}  // namespace tf
