/*
 * Keeps one attempt's points, steps and stars, draws them on the top bar, and animates the banner
 * that a chain brings up. Score listens to the event bus while it is enabled: level-loaded resets
 * the attempt, and later events change the counters and redraw through ShowScore or ShowSteps.
 * With a label present, the number counts up for a second and the bar follows at its end, while
 * stars light at once. A step may in turn emit level-failed, a recovered step emits revive-game,
 * and level-clear stores and posts the points.
 */
#include "game/board/score.h"

#include "engine/layout/properties.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/resources/resources.h"
#include "game/board/grid_rules.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/core/ldebug.h"
#include "game/board/level.h"
#include "game/board/level_context.h"
#include "game/persistence/storage.h"

namespace tf {

// ---------------------------------------------------------------- Combo

void Combo::Show(int n) {
  if (countLabel) countLabel->SetText("X " + std::to_string(n));
  if (comboImage) {
    // SpriteIndex clamps n - 2 to 0..3, so a combo of 7 takes the last picture. An empty slot
    // leaves the picture already there.
    if (auto& s = sprites[SpriteIndex(n)]) comboImage->SetSprite(s);
  }
  if (auto& f = ActiveLevelContext().feedback.comboEffect) f(n);

  eng::Object* o = gameObject();
  o->localScale = {0, 0, 0};
  // Appended steps run one after another: 0.3 s of growth, 1 s of rising, 1 s of fading, then the
  // banner is destroyed.
  auto seq = eng::NewTweenSequence(this);
  seq.Append(eng::DoScale(o, 1.f, 0.3f).SetEase(eng::Ease::OutBack));
  seq.Append(eng::DoLocalMoveY(o, 150.f, 1.f).SetEase(eng::Ease::InOutExpo));
  // The banner's own picture, the combo picture and the count fade out together.
  auto* own = o->GetComponent<eng::ui::Image>();
  std::vector<eng::TweenHandle> fades;
  if (own) fades.push_back(eng::DoFade(own, 0.f, 1.f));
  // The combo picture may be the banner's own image, which must not get two fades.
  if (comboImage && comboImage != own) fades.push_back(eng::DoFade(comboImage, 0.f, 1.f));
  if (countLabel) fades.push_back(eng::DoFade(countLabel, 0.f, 1.f));
  // With nothing to fade, a wait of the same length keeps the banner up as long as usual.
  if (fades.empty()) {
    seq.AppendInterval(1.f);
  } else {
    seq.Append(fades[0]);
    for (size_t i = 1; i < fades.size(); ++i) seq.Join(fades[i]);
  }
  seq.AppendCallback([o] { eng::Object::Destroy(o); });
  sequence_ = seq;
}

// ---------------------------------------------------------------- Score

// One table for the board, the bot and the score.
int Score::ComputeScore(int n) { return rules::ComputeScore(n); }
int Score::GetBoostScoreBase() { return rules::kBoostScoreBase; }

// Stops at the first threshold not met: 250 against {100, 200, 300} gives 2. The cap of 3 keeps
// the result within the Stars array.
int Score::StarsFor(int score, const std::vector<int>& thresholds) {
  int s = 0;
  // A level without all three thresholds cannot reach the missing stars.
  while (s < 3 && s < (int)thresholds.size() && score >= thresholds[s]) ++s;
  return s;
}

// A negative span, as when the clock was set back, counts as zero. 3,725,000 ms is 3725 s and
// gives "02:05", the hour being dropped.
std::string Score::FormatPlayTime(int64_t millis) {
  int64_t secs = millis > 0 ? millis / 1000 : 0;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", (int)((secs / 60) % 60), (int)(secs % 60));
  return buf;
}

int Score::GetScore() const { return Storage::Instance().GetInt(kScoreKey, 0); }

void Score::OnEnable() {
  bus_.Subscribe(this, {
    {events::kLevelLoaded, &Score::OnLevelLoaded},
    {events::kStartGame, &Score::OnStartGame},
    {events::kDestroyMahjongs, &Score::OnDestroyMahjongs},
    {events::kCollectItems, &Score::OnCollectItems},
    {events::kMakeBooster, &Score::OnMakeBooster},
    {events::kMakeCombo, &Score::OnMakeCombo},
    {events::kOneStep, &Score::OnOneStep},
    {events::kRecoverStep, &Score::OnRecoverStep},
    {events::kLevelClear, &Score::OnLevelClear}});
}

void Score::OnDisable() { bus_.Unsubscribe(); }

void Score::OnLevelLoaded(EventParam p) {
  if (const Level* level = p.As<Level>()) {
    Reset(*level);
  } else {
    LDebug::LogError("Score", "level-loaded without a level");
  }
}

void Score::Reset(const Level& level) {
  // Stopped first, as a count still running from the last attempt would go on writing its numbers
  // over the fresh "0".
  countTween_.Kill();
  labelScale_.Kill();
  scoreValue = 0;
  reachStar = 0;
  starScores = level.starScores;
  // The level still runs without three thresholds: the star marks stay where they are and
  // BarFraction shows a full bar from the first point.
  if (starScores.size() < 3) LDebug::LogError("Score", "关卡没有设置星级分数");
  stepLimit = level.stepLimit;
  step = allStep = tiles = collect = combo = booster = 0;
  time = "00:00";
  // A win without "start-game" (a test, a tool) still gets a sane play time.
  beginTime = endTime = eng::Clock().UnixMillis();

  for (auto* s : Stars)
    if (s) {
      // A mark may still be shrinking into place from the last attempt.
      eng::KillTarget(s->gameObject());
      s->gameObject()->SetActive(false);
    }
  InitStarPosition();
  if (scoreLabel) {
    scoreLabel->SetText("0");
    scoreLabel->gameObject()->localScale = {1, 1, 1};
  }
  if (scoreProgress) scoreProgress->SetFillAmount(0);
  ShowScore(0);
  ShowSteps();
  // A limit of 0 means unlimited steps; OnOneStep tests it the same way before failing the level.
  bool limited = stepLimit != 0;
  if (stepLabel) stepLabel->gameObject()->SetActive(limited);
  if (avatarImage) avatarImage->gameObject()->SetActive(!limited);
}

// Places the first two marks along the bar by their share of the third threshold. On a bar 600
// wide with {100, 200, 400}, they land at 600 * 100 / 400 - 300 = -150 and at 0. The third mark is
// not moved.
void Score::InitStarPosition() {
  if (!scoreProgress || starScores.size() < 3 || starScores[2] <= 0) return;
  auto* bar = scoreProgress->rectTransform();
  // The width below is read from the layout, which may not have run yet when the level loads.
  if (!bar->laidOut()) eng::ui::Canvas::ForceUpdateCanvases();
  float w = bar->rect().width;
  for (int i = 0; i < 2; ++i) {
    if (!Stars[i]) continue;
    eng::Object* holder = Stars[i]->gameObject()->parent();
    if (!holder) continue;
    float x = w * starScores[i] / starScores[2] - w / 2;
    if (auto* rt = holder->GetComponent<eng::ui::RectTransform>()) rt->anchoredPosition.x = x;
    holder->localPosition.x = x;
  }
}

void Score::OnStartGame(EventParam) { beginTime = eng::Clock().UnixMillis(); }

// 150 points against a third threshold of 600 fill 0.25 of the bar. Without a usable threshold
// there is nothing to divide by, so the bar is either empty or full.
float Score::BarFraction() const {
  if (starScores.size() < 3 || starScores[2] <= 0) return scoreValue > 0 ? 1.f : 0.f;
  return std::clamp((float)scoreValue / (float)starScores[2], 0.f, 1.f);
}

void Score::ShowScore(int from) {
  if (scoreLabel) {
    eng::Object* label = scoreLabel->gameObject();
    // Points that arrive during a count replace it: the label jumps to the score before the new
    // points and counts on from there.
    countTween_.Kill();
    labelScale_.Kill();
    labelScale_ = eng::NewTweenSequence(label);
    labelScale_.Append(eng::DoScale(label, 1.5f, 0.3f));
    // Held by handle because the count is tied to the score, and the label may be destroyed before
    // it ends.
    eng::Handle<eng::ui::Text> text = scoreLabel;
    eng::Handle<eng::Object> labelObject = label;
    // Tied to the score: its end touches the score's bar.
    countTween_ = eng::DoValue(this, (float)from, (float)scoreValue, 1.f, [text](float v) {
      if (text) text->SetText(std::to_string((int)std::floor(v)));
    });
    // The final text is made from the int, as the float count cannot hold every large number:
    // 16777217 would show as 16777216.
    int target = scoreValue;
    countTween_.OnComplete([this, text, labelObject, target] {
      if (text) text->SetText(std::to_string(target));
      // The swelling and the shrinking drive the same scale, so the first must stop before the
      // second starts.
      labelScale_.Kill();
      if (labelObject) {
        labelScale_ = eng::NewTweenSequence(labelObject.get());
        labelScale_.Append(eng::DoScale(labelObject.get(), 1.f, 0.3f));
      }
      if (scoreProgress) scoreProgress->SetFillAmount(BarFraction());
    });
  } else if (scoreProgress) {
    scoreProgress->SetFillAmount(BarFraction());
  }
  UpdateStars();
}

void Score::UpdateStars() {
  int s = StarsFor(scoreValue, starScores);
  // One clear can cross several thresholds: going from 0 to 2 stars lights marks 0 and 1 in the
  // same call.
  for (int j = reachStar; j < s; ++j) {
    if (auto* mark = Stars[j]) {
      eng::Object* o = mark->gameObject();
      o->SetActive(true);
      o->localScale = {2, 2, 0};
      eng::DoScale(o, 1.f, 1.f);
    }
    LevelFeedback::Play(ActiveLevelContext().feedback.getStar);
  }
  // Stars are never taken back within an attempt.
  reachStar = std::max(reachStar, s);
}

void Score::OnDestroyMahjongs(EventParam p) {
  auto* wrap = p.As<MahjongsWrap>();
  if (!wrap) return;
  int n = (int)wrap->mahjongs.size();
  if (n == 0) return;
  int old = scoreValue;
  // Added in 64 bits and capped, so a huge score stays at INT_MAX instead of wrapping to a
  // negative one.
  int64_t sum = (int64_t)scoreValue + ComputeScore(n);
  scoreValue = (int)std::min<int64_t>(sum, INT_MAX);
  tiles += n;
  ShowScore(old);
}

void Score::OnCollectItems(EventParam p) {
  auto* wrap = p.As<CollectItemWrap>();
  if (!wrap) return;
  const std::string& t = wrap->collectType;
  if (t == "bubble" && wrap->bubbles) collect += (int)wrap->bubbles->size();
  else if (t == "ballon" && wrap->balloons) collect += (int)wrap->balloons->size();
  else if (t == "appleTree" && wrap->appleTrees) collect += (int)wrap->appleTrees->size();
}

void Score::OnMakeBooster(EventParam) { ++booster; }

void Score::OnMakeCombo(EventParam p) {
  auto* wrap = p.As<IntParamWrap>();
  if (!wrap || wrap->value <= 1) return;
  int n = wrap->value;
  // A chain of 4 adds 3, since its first link is not a combo.
  combo += n - 1;
  // The banner hangs two levels up, or from the nearest ancestor there is, or from the score
  // itself.
  eng::Object* parent = gameObject()->parent();
  eng::Object* grand = parent ? parent->parent() : nullptr;
  if (!grand) grand = parent ? parent : gameObject();
  eng::Object* banner = eng::Res().Instantiate(comboTemplate, grand);  // a missing one is logged
  auto* c = banner ? banner->GetComponent<Combo>() : nullptr;
  if (!c) {
    LDebug::LogError("Score", "the combo banner template has no Combo");
    // Combo::Show is what destroys a banner, so one without a Combo would stay for good.
    if (banner) eng::Object::Destroy(banner);
    return;
  }
  // At the grandparent's own origin, whatever its pivot.
  if (auto* rt = banner->GetComponent<eng::ui::RectTransform>()) {
    auto* prt = grand->GetComponent<eng::ui::RectTransform>();
    // Anchored at the parent's pivot, an anchored position of zero falls on the parent's local
    // origin.
    eng::Vec2 pivot = prt ? prt->pivot : eng::Vec2{0.5f, 0.5f};
    rt->SetAnchors(pivot, pivot);
    rt->anchoredPosition = {0, 0};
    if (prt) rt->Place(prt->rect(), prt->canvasMatrix());
  }
  // Show moves the banner up from this height, so it is set before Show runs.
  banner->localPosition = {0, 0, 0};
  lastCombo = c;
  c->Show(n);
}

bool Score::GoalWon() const {
  // The goal is held as a plain component and cast across to WinCheck. A null goal, or one without
  // that interface, counts as not won.
  auto* w = dynamic_cast<const WinCheck*>(goal.get());
  return w && w->IsWin();
}

void Score::ShowSteps() {
  // Without a limit stepsLeft is negative after the first step, hence the floor at 0.
  if (stepLabel) stepLabel->SetText(std::to_string(std::max(0, stepsLeft())));
}

void Score::OnOneStep(EventParam) {
  // OnRecoverStep gives back `step` but not `allStep`, which keeps counting through revivals.
  ++step;
  ++allStep;
  ShowSteps();
  // The goal panel is asked first: a level won on its last step is not also failed.
  if (stepLimit != 0 && stepsLeft() <= 0 && !GoalWon()) {
    // The wrap lives on this stack frame, so a listener must not keep the pointer.
    FailedWrap w{FailedWrap::kStepOut};
    EventManager::Emit(events::kLevelFailed, &w);
  }
}

void Score::OnRecoverStep(EventParam p) {
  auto* wrap = p.As<IntParamWrap>();
  if (!wrap) {
    LDebug::LogError("Score", "recover-step without a step count");
    return;
  }
  // With a limit of 20 and 20 steps used, recovering 5 leaves `step` at 15 and 5 steps to play.
  step -= wrap->value;
  ShowSteps();
  FailedWrap w{FailedWrap::kStepOut};
  EventManager::Emit(events::kReviveGame, &w);
}

void Score::OnLevelClear(EventParam) {
  endTime = eng::Clock().UnixMillis();
  time = FormatPlayTime(endTime - beginTime);
  auto& storage = Storage::Instance();
  int64_t total = (int64_t)storage.GetInt(kScoreKey, 0) + scoreValue;
  // The local total is stored before the post, whose outcome is only logged. The post carries this
  // attempt's points, not the total.
  storage.SetInt(kScoreKey, (int)std::clamp<int64_t>(total, 0, INT_MAX));
  nlohmann::json body{{"score", scoreValue}};
  ActiveLevelContext().PostScore("ranking/set", body.dump(), [](bool isError, const std::string&) {
    if (isError)
      LDebug::Log("Post score failed");
    else
      LDebug::Log("Post score success");
  });
}

void Score::Describe(eng::ClassBuilder<Score>& b) {
  b.Field("Stars", &Score::Stars)
      .Field("scoreProgress", &Score::scoreProgress)
      .Field("scoreLabel", &Score::scoreLabel)
      .Field("stepLabel", &Score::stepLabel)
      .Field("avatarImage", &Score::avatarImage)
      .Field("comboTemplate", &Score::comboTemplate)
      .Field("goal", &Score::goal);
}

void Combo::Describe(eng::ClassBuilder<Combo>& b) {
  b.Field("countLabel", &Combo::countLabel).Field("comboImage", &Combo::comboImage).Field("sprites", &Combo::sprites);
}

}  // namespace tf
