/*
 * Counts a displayed number up to a new value in timed steps, pulsing an object's scale on the
 * way. SetNumber stores the target, stops the previous count and either writes the value or starts
 * CountUp. Its phases write a number, wait, then notify the NumberScaleAnim, which plays a pulse
 * when NeedScale agrees and none is running.
 */
#include "game/toolkit/number/int_number_displayer.h"

#include "engine/layout/properties.h"
#include "engine/ui/text.h"

namespace tf {

void NumberScaleAnim::OnEnable() {
  _funcTimer = 0;
  _isPlaying = false;
}

void NumberScaleAnim::FuncScale() {
  ++_funcTimer;
  if (NeedScale()) PlayScaleAnim();
}

void NumberScaleAnim::PlayScaleAnim() {
  if (_isPlaying) return;
  _isPlaying = true;
  eng::Object* o = gameObject();
  // Starts from full size, so a pulse cut short earlier cannot leave its scale behind.
  o->localScale = {1, 1, 1};
  _tween.Kill();
  auto s = eng::NewTweenSequence(o);
  s.Append(eng::DoScale(o, _scaleValue, _scaleTime)).Append(eng::DoScale(o, eng::Vec3{1, 1, 1}, _scaleTime));
  // Cleared only after both halves, growing to _scaleValue and returning to 1; OnEnable clears it
  // as well.
  s.AppendCallback([this] { _isPlaying = false; });
  _tween = s;
}

void IntNumberDisplayer::OnEnable() { ChangeDirect(_number); }

void IntNumberDisplayer::SetNumber(int value) {
  if (value == _number) return;
  int old = _number;
  // From here _number is the target, not the figure on display. If 60 arrives during a count from
  // 10 to 50, the new count starts at 50.
  _number = value;
  if (value < old || !isActiveAndEnabled()) {
    HandleOldAnim();
    ChangeDirect(value);
    return;
  }
  HandleOldAnim();
  // A gain of 3 runs slowly in one phase. Gains of 4 to 40 use _medium1Speed and larger ones
  // _medium2Speed, leaving the last three for the slow phase; at least 4 is needed so the first
  // phase has something to count.
  int gain = value - old;
  if (gain < 4)
    _running = eng::StartSeq(this, CountUp(old, value, _slowSpeed, false));
  else
    _running = eng::StartSeq(this, CountUp(old, value, gain <= 40 ? _medium1Speed : _medium2Speed, true));
}

// Unlike SetNumber it does not return early for an equal value, so it also ends a running count.
void IntNumberDisplayer::ResetNumber(int value) {
  HandleOldAnim();
  _number = value;
  ChangeDirect(value);
}

void IntNumberDisplayer::ChangeDirect(int value) { SetStringText(std::to_string(value)); }

void IntNumberDisplayer::SetStringText(const std::string& text) {
  if (eng::ui::Text* t = _normalText.Get(gameObject())) t->SetText(text);
}

void IntNumberDisplayer::HandleOldAnim() { _running.Kill(); }

eng::Seq<> IntNumberDisplayer::Phase(int from, int to, IntDisplaySpeed speed) {
  int current = from;
  float timer = 0;
  // A little slack so that seven steps of 0.1 s make 0.7 s, not one step more.
  while (timer < speed.Duration - 1e-4f && current + speed.Step <= to) {
    current += speed.Step;
    ChangeDirect(current);
    timer += speed.StepDuration;
    co_await eng::WaitSeconds(speed.StepDuration);
    if (_anim) _anim->FuncScale();
  }
  // Closes the gap when time runs out or another step would overshoot: 0 to 10 in steps of 3 shows
  // at most 3, 6, 9 before this 10.
  ChangeDirect(to);
}

eng::Seq<> IntNumberDisplayer::CountUp(int from, int to, IntDisplaySpeed first, bool twoPhases) {
  if (!twoPhases) {
    co_await Phase(from, to, first);
    co_return;
  }
  // The last three come at the slow pace, so a big gain still ends on a visible count.
  co_await Phase(from, to - 3, first);
  // Picks up where the first phase ended: for 0 to 20 that is 17.
  co_await Phase(to - 3, to, _slowSpeed);
}

void NumberScaleAnim::Describe(eng::ClassBuilder<NumberScaleAnim>& b) {
  b.Field("_funcTimeToScale", &NumberScaleAnim::_funcTimeToScale)
      .Field("_scaleValue", &NumberScaleAnim::_scaleValue)
      .Field("_scaleTime", &NumberScaleAnim::_scaleTime);
}

void IntNumberDisplayer::Describe(eng::ClassBuilder<IntNumberDisplayer>& b) { b.Field("_anim", &IntNumberDisplayer::_anim); }

}  // namespace tf
