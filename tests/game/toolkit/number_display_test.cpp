/*
 * Exercises the label that counts its way to a new number, and the filled progress bar with its
 * marker and its text label. The fixtures build real engine objects on a test harness, call the
 * displayer or bar, then step simulated frames and compare what the label or image shows. Timing
 * is part of the contract, so many checks depend on how far the harness clock has advanced. In
 * both fixtures the harness is the first member, so the engine is constructed before the
 * constructor body creates objects in it.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/toolkit/number/int_number_displayer.h"
#include "game/toolkit/number/progress_bar.h"
#include "support/harness.h"

namespace tf {
namespace {

struct NumberDisplayTest : ::testing::Test {
  NumberDisplayTest() {
    eng::Object* o = eng::Object::Create("Coins");
    text = o->AddComponent<eng::ui::Text>();
    anim = o->AddComponent<NumberScaleAnim>();
    displayer = o->AddComponent<IntNumberDisplayer>();
    displayer->_anim = anim;
    displayer->ResetNumber(100);
  }
  // What the label showed, one entry per change, until it has been still for a second.
  std::vector<std::string> Watch() {
    // The list is seeded with the text at the time of the call, so a step that SetNumber showed
    // before Watch began is still the first entry.
    std::vector<std::string> seen{text->text()};
    int still = 0;
    while (still < 60) {
      h.Step();
      if (text->text() != seen.back()) {
        seen.push_back(text->text());
        // A change restarts the wait, so a long count is followed to its end provided its pauses
        // stay under 60 steps.
        still = 0;
      } else {
        ++still;
      }
    }
    return seen;
  }
  test::Harness h;
  eng::ui::Text* text;
  NumberScaleAnim* anim;
  IntNumberDisplayer* displayer;
};

TEST_F(NumberDisplayTest, SmallGainsCountByOnesAndEndOnTheTarget) {
  double start = h.engine().time().time;
  displayer->SetNumber(102);
  EXPECT_EQ(text->text(), "101");  // the first step shows at once
  // The checks at 0.18 s and 0.22 s bracket the second step: 101 must last past the first and give
  // way to 102 by the second.
  h.StepSeconds(0.18);
  EXPECT_EQ(text->text(), "101");
  h.StepSeconds(0.04);
  EXPECT_EQ(text->text(), "102");
  EXPECT_EQ(Watch(), (std::vector<std::string>{"102"}));
  EXPECT_GT(h.engine().time().time - start, 0.2);
  EXPECT_EQ(displayer->Number(), 102);
}

TEST_F(NumberDisplayTest, GainsCountFastThenJumpAndFinishSlowly) {
  struct Case {
    int to;
    std::vector<std::string> shown;
  };
  // 30: seven steps of 2 in 0.7 s, then the jump to 127 (which the first slow step of the last
  // three replaces at once), 128, 129, 130. 60: sixteen steps of 2 in 0.8 s (every 0.05 s),
  // then 158, 159, 160.
  for (const Case& c :
       {Case{130, {"102", "104", "106", "108", "110", "112", "114", "128", "129", "130"}},
        Case{160, {"102", "104", "106", "108", "110", "112", "114", "116", "118", "120", "122", "124", "126", "128",
                   "130", "132", "158", "159", "160"}},
        Case{103, {"101", "102", "103"}}}) {
    SCOPED_TRACE(c.to);
    // Starting from 100 again makes the gains 30, 60 and 3, whatever the previous case left on the
    // label.
    displayer->ResetNumber(100);
    displayer->SetNumber(c.to);
    EXPECT_EQ(Watch(), c.shown);
    EXPECT_EQ(text->text(), std::to_string(c.to));
  }
  // The steps pulsed the label, and the pulse settles back to its size.
  EXPECT_GE(anim->NeedScale(), true);
  EXPECT_FLOAT_EQ(anim->gameObject()->localScale.x, 1);
}

TEST_F(NumberDisplayTest, DecreasesAndDisabledLabelsShowAtOnce) {
  displayer->SetNumber(130);
  h.Step(3);
  displayer->SetNumber(90);  // stops the count-up
  EXPECT_EQ(text->text(), "90");
  // Watching a further 60 steps proves that the interrupted count towards 130 does not write to
  // the label again.
  EXPECT_EQ(Watch(), (std::vector<std::string>{"90"}));

  displayer->SetEnabled(false);
  displayer->SetNumber(95);
  EXPECT_EQ(text->text(), "95");
  // The 95 seen after enabling shows that ChangeDirect leaves the number stored by SetNumber
  // untouched.
  displayer->ChangeDirect(7);
  displayer->SetEnabled(true);  // shows its stored value again
  EXPECT_EQ(text->text(), "95");
}

// A bar filled through a child image, 600 wide, with a marker on the edge.
struct ProgressBarTest : ::testing::Test {
  ProgressBarTest() {
    eng::Object* canvas = eng::Object::Create("Canvas");
    canvas->AddComponent<eng::ui::Canvas>();
    eng::ui::RectOf(canvas);
    eng::Object* o = eng::Object::Create("Bar", canvas);
    eng::ui::RectOf(o)->sizeDelta = {600, 40};
    eng::Object* fill = eng::Object::Create("Fill", o);
    eng::ui::RectOf(fill)->sizeDelta = {600, 40};
    image = fill->AddComponent<eng::ui::Image>();
    cursor = eng::Object::Create("Cursor", o);
    eng::ui::RectOf(cursor);
    bar = o->AddComponent<ProgressBarFilled>();
    bar->_rectBar = image;
    bar->_cursorTrans = cursor;
    // Recording frame numbers rather than flags lets the tests count the events, compare their
    // order and measure the fill time.
    bar->OnProgressOver.Add([this] { overAt.push_back(h.engine().time().frameCount); });
    bar->OnProgressStop.Add([this] { stopAt.push_back(h.engine().time().frameCount); });
  }
  test::Harness h;
  eng::ui::Image* image;
  eng::Object* cursor;
  ProgressBarFilled* bar;
  std::vector<int64_t> overAt, stopAt;
};

TEST_F(ProgressBarTest, FillsAtItsSpeedAndReportsTheEndAndTheTarget) {
  bar->Reset(0.2f);
  h.Step();
  bar->UpdateProgress(1);
  int64_t from = h.engine().time().frameCount;
  h.StepSeconds(0.4);
  // The fill covers 1.0 per second: 0.2 + 0.4 = 0.6 here, which puts the marker at 600 * 0.6 =
  // 360.
  EXPECT_NEAR(image->fillAmount(), 0.6f, 0.02f);
  EXPECT_TRUE(cursor->activeSelf());
  EXPECT_NEAR(eng::ui::RectOf(cursor)->anchoredPosition.x, 600 * image->fillAmount(), 0.5f);
  h.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1);
  ASSERT_EQ(overAt.size(), 1u);
  ASSERT_EQ(stopAt.size(), 1u);
  EXPECT_EQ(overAt[0], stopAt[0]);  // the same frame
  EXPECT_NEAR(overAt[0] - from, 48, 1);  // 0.8 s
  EXPECT_FALSE(cursor->activeSelf());
  EXPECT_FALSE(bar->enabled());

  bar->Reset(0.2f);
  // Stopping short of full raises OnProgressStop alone, so stopAt grows to 2 while overAt stays at
  // 1. The bar had disabled itself after the first run, and these calls set it going again.
  bar->UpdateProgress(0.5f);
  h.StepSeconds(1);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
  EXPECT_EQ(overAt.size(), 1u);
  EXPECT_EQ(stopAt.size(), 2u);
  EXPECT_FALSE(bar->enabled());
}

TEST_F(ProgressBarTest, NumberProgressPrintsCountsAndPercentagesRoundingHalfToEven) {
  auto* label = eng::Object::Create("Label")->AddComponent<eng::ui::Text>();
  auto* np = label->gameObject()->AddComponent<NumberProgress>();
  np->_progresss = bar;
  np->_textDisplay = label;
  // The bar is reset before the label because the label's count is taken from the bar's progress:
  // 0.5 * 12 = 6.
  bar->Reset(0.5f);
  np->Reset(12);
  EXPECT_EQ(label->text(), "6/12");
  np->_type = NumberProgressType::Percentage;
  h.Step();
  EXPECT_EQ(label->text(), "50");
  np->_type = NumberProgressType::NumToNum;
  // 0.125 and 0.375 are exact in binary, so the products with 4 are true ties and the rounding
  // rule alone decides the result.
  bar->Reset(0.125f);
  np->Reset(4);  // 0.5 of one: to the even 0
  EXPECT_EQ(label->text(), "0/4");
  bar->Reset(0.375f);
  np->Reset(4);  // 1.5: to the even 2
  EXPECT_EQ(label->text(), "2/4");
}

}  // namespace
}  // namespace tf
