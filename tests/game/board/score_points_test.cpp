/*
 * Checks the score part of the top bar: first the plain score, star and time rules, then the live
 * component driven by bus events. A fixture test loads a level, destroys tiles or emits an event,
 * lets time pass and reads the component's fields and the objects on screen. Fields such as
 * scoreValue are up to date right after the event, while the label, bar and star animations need
 * h->StepSeconds() to catch up. Callbacks set on Context() take the place of sounds and record
 * when they are asked for.
 */
#include <gtest/gtest.h>

#include "engine/resources/resources.h"
#include "game/persistence/storage.h"
#include "game/level_ui/top_bar_fixture.h"

namespace tf::test {
namespace {

// A group of n tiles scores n times a rate: 10 up to three tiles, 5 more for each further tile,
// and 30 from seven tiles on. Five tiles give 5 * 20 = 100 and eight give 8 * 30 = 240.
TEST(ScoreRules, ComputeScoreTable) {
  const int expected[] = {0, 10, 20, 30, 60, 100, 150, 210, 240, 270, 300};
  for (int n = 0; n <= 10; ++n) EXPECT_EQ(Score::ComputeScore(n), expected[n]) << n;
  EXPECT_EQ(Score::ComputeScore(20), 600);
  EXPECT_EQ(Score::GetBoostScoreBase(), 10);
}

TEST(ScoreRules, StarsAndPlayTime) {
  const std::vector<int> t{100, 300, 600};
  struct Case {
    int score, stars;
  };
  // The pairs around a threshold show that reaching it is enough: 299 earns one star, 300 earns
  // two. Points beyond the last threshold add nothing.
  for (Case c : {Case{0, 0}, Case{99, 0}, Case{100, 1}, Case{299, 1}, Case{300, 2}, Case{600, 3}, Case{5000, 3}})
    EXPECT_EQ(Score::StarsFor(c.score, t), c.stars) << c.score;
  // Missing thresholds cannot be reached.
  EXPECT_EQ(Score::StarsFor(5000, {100}), 1);
  EXPECT_EQ(Score::StarsFor(5000, {}), 0);

  EXPECT_EQ(Score::FormatPlayTime(0), "00:00");
  // The input is in milliseconds and the part below a second is dropped: 125400 ms is 125 s, so 2
  // min 5 s.
  EXPECT_EQ(Score::FormatPlayTime(125'400), "02:05");
  EXPECT_EQ(Score::FormatPlayTime(3'725'000), "02:05");  // whole hours are not shown
  EXPECT_EQ(Score::FormatPlayTime(-5'000), "00:00");
}

class ScorePointsTest : public TopBarTest {};

TEST_F(ScorePointsTest, OneBigEventRevealsTheStarsInOrderEachWithItsSound) {
  std::vector<std::vector<bool>> shownAtSound;
  // Runs during the reveal and notes which marks are visible at that moment. This catches a sound
  // played before its own mark appears, or all three marks appearing at once.
  Context().feedback.getStar = [&] {
    std::vector<bool> s;
    for (auto* m : score->Stars) s.push_back(Shown(m));
    shownAtSound.push_back(s);
  };
  Load(GoalLevel({TileGoal(MahjongTypes::wan, 1, 99)}));
  // Three groups of three give 3 * 30 = 90, just short of the first star, so the next group has to
  // cross all three thresholds in one event.
  for (int i = 0; i < 3; ++i) DestroyPieces(3);
  EXPECT_EQ(score->scoreValue, 90);
  EXPECT_EQ(score->reachStar, 0);
  EXPECT_TRUE(shownAtSound.empty());

  DestroyPieces(20);  // +600
  EXPECT_EQ(score->scoreValue, 690);
  EXPECT_EQ(score->reachStar, 3);
  ASSERT_EQ(shownAtSound.size(), 3u);
  EXPECT_EQ(shownAtSound[0], (std::vector<bool>{true, false, false}));
  EXPECT_EQ(shownAtSound[1], (std::vector<bool>{true, true, false}));
  EXPECT_EQ(shownAtSound[2], (std::vector<bool>{true, true, true}));
  // Each mark grows in from double size.
  EXPECT_FLOAT_EQ(score->Stars[2]->gameObject()->localScale.x, 2.f);
  h->StepSeconds(1.05);
  EXPECT_NEAR(score->Stars[2]->gameObject()->localScale.x, 1.f, 1e-3);

  // With all three stars reached, further points must not play a star sound again.
  DestroyPieces(3);
  EXPECT_EQ(shownAtSound.size(), 3u);
}

TEST_F(ScorePointsTest, AScoreEqualToAThresholdReachesIt) {
  Load(GoalLevel({}, {100, 300, 600}));
  DestroyPieces(5);  // 100
  EXPECT_EQ(score->GetStar(), 1);
  EXPECT_TRUE(Shown(score->Stars[0]));
  EXPECT_FALSE(Shown(score->Stars[1]));
}

// The animation runs in stages. At 0.5 s the number is still counting, the label is enlarged to
// 1.5 and the bar has not moved; at 1.05 s the number is final and the bar stands at 240 / 600 =
// 0.4; by 1.4 s the label is back to normal size.
TEST_F(ScorePointsTest, LabelCountsUpThenTheBarFollows) {
  Load(GoalLevel({}, {100, 300, 600}));
  h->Step();
  eng::Object* label = score->scoreLabel->gameObject();
  DestroyPieces(8);  // 240
  EXPECT_EQ(score->scoreValue, 240);
  EXPECT_EQ(score->tiles, 8);
  h->StepSeconds(0.5);
  int shown = std::stoi(score->scoreLabel->text());
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 240);
  EXPECT_NEAR(label->localScale.x, 1.5f, 1e-3);
  EXPECT_FLOAT_EQ(score->scoreProgress->fillAmount(), 0.f);
  h->StepSeconds(0.55);
  EXPECT_EQ(score->scoreLabel->text(), "240");
  EXPECT_NEAR(score->scoreProgress->fillAmount(), 0.4f, 1e-4);
  h->StepSeconds(0.35);
  EXPECT_NEAR(label->localScale.x, 1.f, 1e-3);
}

// Events are scored one by one, not by their tile total: 10 for the single tile plus 30 for the
// three make 40, where one group of four would give 60.
TEST_F(ScorePointsTest, FourMatchScoresItsTwoEventsApart) {
  Load(GoalLevel({}));
  DestroyPieces(1);
  DestroyPieces(3);
  EXPECT_EQ(score->scoreValue, 40);
  EXPECT_EQ(score->tiles, 4);
}

TEST_F(ScorePointsTest, StarMarksSitAtTheirThresholds) {
  Load(GoalLevel({}, {150, 450, 600}));
  float w = score->scoreProgress->rectTransform()->rect().width;
  ASSERT_GT(w, 0);
  // The mark's parent is what gets placed. Its x is measured from the middle of the bar, hence the
  // - w / 2, and the last threshold is the full width: 150 / 600 = 0.25 and 450 / 600 = 0.75.
  EXPECT_NEAR(score->Stars[0]->gameObject()->parent()->localPosition.x, w * 0.25f - w / 2, 0.01);
  EXPECT_NEAR(score->Stars[1]->gameObject()->parent()->localPosition.x, w * 0.75f - w / 2, 0.01);
  h->Step();  // the layout keeps them there
  EXPECT_NEAR(score->Stars[0]->gameObject()->parent()->localPosition.x, w * 0.25f - w / 2, 0.01);
}

TEST_F(ScorePointsTest, LevelWithoutThreeThresholdsIsReportedAndStillScores) {
  std::vector<std::string> errors;
  // The listener captures a local vector by reference, so it has to be removed before the test
  // returns.
  int id = eng::Log::AddListener([&](eng::LogLevel l, const std::string& m) {
    if (l == eng::LogLevel::Error) errors.push_back(m);
  });
  Load(GoalLevel({}, {50}));
  DestroyPieces(8);
  h->StepSeconds(1.1);
  eng::Log::RemoveListener(id);
  EXPECT_EQ(score->scoreValue, 240);
  EXPECT_EQ(score->reachStar, 1);
  bool reported = false;
  for (auto& e : errors) reported |= e.find("关卡没有设置星级分数") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(ScorePointsTest, CollectedItemsBoostsAndCombos) {
  Load(GoalLevel({}));
  // Only the number of entries matters here, so null pointers will do: 2 bubbles, 3 balloons and 1
  // tree make 6.
  auto bubbles = CollectItemWrap::Bubbles(std::vector<Bubble*>(2, nullptr));
  auto balloons = CollectItemWrap::Balloons(std::vector<Balloon*>(3, nullptr));
  auto trees = CollectItemWrap::AppleTrees(std::vector<AppleTree*>(1, nullptr));
  auto chests = CollectItemWrap::Chests(std::vector<Chest*>(4, nullptr));
  auto toys = CollectItemWrap::Toys(std::vector<Toy*>(4, nullptr));
  for (auto* w : {&bubbles, &balloons, &trees, &chests, &toys}) EventManager::Emit(events::kCollectItems, w);
  EXPECT_EQ(score->collect, 6);  // chests and toys are not counted here
  EventManager::Emit(events::kMakeBooster);
  EventManager::Emit(events::kMakeBooster);
  EXPECT_EQ(score->booster, 2);

  // A combo of one is no combo: it adds nothing to the count and creates no banner.
  IntParamWrap one{1};
  EventManager::Emit(events::kMakeCombo, &one);
  EXPECT_EQ(score->combo, 0);
  EXPECT_FALSE(score->lastCombo);
}

TEST_F(ScorePointsTest, ComboBannerShowsItsPictureRisesFadesAndGoes) {
  std::vector<int> sounds;
  Context().feedback.comboEffect = [&](int n) { sounds.push_back(n); };
  Load(GoalLevel({}));
  h->Step();
  struct Case {
    int n, picture;
  };
  // The picture index is n - 2 for 2 and 4, while 6 gets the picture at index 3 instead of 4.
  for (Case c : {Case{2, 0}, Case{4, 2}, Case{6, 3}}) {
    SCOPED_TRACE(c.n);
    IntParamWrap w{c.n};
    EventManager::Emit(events::kMakeCombo, &w);
    Combo* banner = score->lastCombo.get();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->countLabel->text(), "X " + std::to_string(c.n));
    EXPECT_EQ(Tex(banner->comboImage->sprite), Tex(banner->sprites[c.picture]));
    // Two missing pictures would compare equal above, so the slot itself must hold one.
    ASSERT_TRUE(banner->sprites[c.picture]);
    // Under the score's grandparent, at its origin.
    EXPECT_EQ(banner->gameObject()->parent(), score->gameObject()->parent()->parent());
    EXPECT_FLOAT_EQ(banner->gameObject()->localPosition.y, 0.f);
    // The top bar puts that origin in the middle of the screen, clear of the bar.
    eng::ui::Canvas::ForceUpdateCanvases();
    eng::Vec2 at = banner->gameObject()->GetComponent<eng::ui::RectTransform>()->LocalToScreen({0, 0});
    EXPECT_NEAR(at.x, 540 / 2, 5);
    EXPECT_NEAR(at.y, 960 / 2, 5);
  }
  // A combo of n adds n - 1, so 2, 4 and 6 add up to 9.
  EXPECT_EQ(score->combo, 1 + 3 + 5);
  EXPECT_EQ(sounds, (std::vector<int>{2, 4, 6}));

  // The handle turns false once the banner is destroyed, which lets the test watch it go without
  // touching a dead object. It has risen at 1.32 s, is nearly transparent at 2.22 s and is gone
  // after 2.42 s.
  eng::Handle<Combo> last = score->lastCombo;
  h->StepSeconds(0.3 + 1.0 + 0.02);
  ASSERT_TRUE(last);
  EXPECT_NEAR(last->gameObject()->localPosition.y, 150.f, 0.5);
  EXPECT_NEAR(last->gameObject()->localScale.x, 1.f, 1e-3);
  h->StepSeconds(0.9);
  ASSERT_TRUE(last);
  EXPECT_LT(last->countLabel->alpha(), 0.2f);
  h->StepSeconds(0.2);
  h->Step();
  EXPECT_FALSE(last);
}

}  // namespace
}  // namespace tf::test
