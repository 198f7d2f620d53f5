#include "game/core/data_formater.h"
#include "game/meta/currency_text_bar.h"
#include "game/meta/meta_fixture.h"
#include "game/meta/sample_player.h"
#include "game/toolkit/number/int_number_displayer.h"

namespace tftest {
namespace {

class HealthTest : public MetaTest {
 protected:
  // Lives at `n` with the refill clock started now.
  void LivesFromNow(int n) {
    health().Model().SetHealthCount(n);
    tf::SimulaterDataStorage::SetLastHealthRefreshTime(engine->clock().Local());
  }
  int64_t RefillUnix() { return engine->clock().FromLocal(tf::SimulaterDataStorage::LastHealthRefreshTime()); }
};

TEST_F(HealthTest, TheClockStartsWhenTheStockDropsBelowFullAndKeepsRunningBelowThat) {
  EXPECT_EQ(StoredRefill(), "");
  ASSERT_TRUE(health().ConsumeHealth(1));
  EXPECT_EQ(lives(), 4);
  EXPECT_EQ(tf::SimulaterDataStorage::GetHealthCount(), 4);
  EXPECT_EQ(StoredRefill(), "2026-03-14 10:26:53");
  engine->clock().AdvanceSeconds(40);
  ASSERT_TRUE(health().ConsumeHealth(1));
  EXPECT_EQ(lives(), 3);
  EXPECT_EQ(StoredRefill(), "2026-03-14 10:26:53");

  EXPECT_TRUE(health().ConsumeHealth(3));
  EXPECT_EQ(lives(), 0);
  EXPECT_FALSE(health().ConsumeHealth(1));
  EXPECT_EQ(FloatingText(), "Not enough lives!");
  EXPECT_FALSE(health().ConsumeHealth(-2));
  EXPECT_EQ(lives(), 0);

  health().RecoverHealth();
  EXPECT_EQ(lives(), 1);
}

struct RefillCase {
  const char* name;
  int lives;
  double awaySeconds;
  int livesAfter;
  int clockMovedMinutes;
  const char* label;  // the counter's time to the next life
};

void PrintTo(const RefillCase& c, std::ostream* os) { *os << c.name; }

class RefillTest : public HealthTest, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(RefillTest, RefillsWholeIntervalsUpToFive) {
  const RefillCase& c = GetParam();
  LivesFromNow(c.lives);
  int64_t before = RefillUnix();
  engine->clock().AdvanceSeconds(c.awaySeconds);
  EXPECT_EQ(tf::HealthTextBar::RefreshText(), c.label);
  EXPECT_EQ(lives(), c.livesAfter);
  EXPECT_EQ(tf::SimulaterDataStorage::GetHealthCount(), c.livesAfter);
  EXPECT_EQ(RefillUnix() - before, c.clockMovedMinutes * 60);
}

// The clock was started at 10:26:53.589, so a wait shows 0.589 s less than whole seconds.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefillTest,
    ::testing::Values(RefillCase{"TwoLivesSeventeenMinutes", 2, 17 * 60, 5, 15, ""},
                      RefillCase{"ThreeLivesTwelveAndAHalf", 3, 12 * 60 + 30, 5, 10, ""},
                      RefillCase{"FourLivesTwelveAndAHalf", 4, 12 * 60 + 30, 5, 5, ""},
                      RefillCase{"OneLifeSevenMinutes", 1, 7 * 60, 2, 5, "02:59"},
                      RefillCase{"FourLivesFourMinutes", 4, 4 * 60, 4, 0, "00:59"},
                      RefillCase{"SixLivesNothingDue", 6, 60 * 60, 6, 0, ""},
                      RefillCase{"ClockSetBackAnHour", 2, -60 * 60, 2, 0, "1:04:59"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HealthTest, ARestartKeepsLivesBalancesAndTheRefillClock) {
  money().SetCoin(120);
  money().SetGem(3);
  money().SetCatCoin(45);
  // Down from five to two in one go starts the clock too.
  ASSERT_TRUE(health().ConsumeHealth(3));
  EXPECT_EQ(StoredRefill(), "2026-03-14 10:26:53");
  RestartLater(7);
  EXPECT_EQ(money().Coin(), 120);
  EXPECT_EQ(money().Gem(), 3);
  EXPECT_EQ(money().CatCoin(), 45);
  EXPECT_EQ(lives(), 2);
  // Seven minutes closed: one life, and the clock has run two minutes of the next.
  EXPECT_EQ(tf::HealthTextBar::RefreshText(), "02:59");
  EXPECT_EQ(lives(), 3);
  EXPECT_EQ(StoredRefill(), "2026-03-14 10:31:53");

  RestartLater(60);
  EXPECT_EQ(tf::HealthTextBar::RefreshText(), "");
  EXPECT_EQ(lives(), 5);
}

// The counter on screen: lives at once when enabled, the timer filled on the first frame and
// refreshed once a second, a refill shown as it happens.
TEST_F(HealthTest, TheLivesCounterShowsTheTimeToTheNextLife) {
  LivesFromNow(3);
  eng::Object* root = eng::Object::Create("Lives");
  root->SetActive(false);
  auto* number = eng::Object::Create("Count", root);
  auto* countText = number->AddComponent<eng::ui::Text>();
  auto* displayer = number->AddComponent<tf::IntNumberDisplayer>();
  auto* timer = eng::Object::Create("Timer", root)->AddComponent<eng::ui::Text>();
  auto* bar = root->AddComponent<tf::HealthTextBar>();
  bar->_displayer = displayer;
  bar->_refershTimeText = timer;
  engine->clock().AdvanceSeconds(290);
  root->SetActive(true);
  EXPECT_EQ(countText->text(), "3");
  Frames(1);
  EXPECT_EQ(timer->text(), "00:09");
  engine->clock().AdvanceSeconds(10);
  Frames(62);  // the next refresh comes a second later
  EXPECT_EQ(displayer->Number(), 4);
  EXPECT_EQ(timer->text(), "04:59");
  Frames(30);
  EXPECT_EQ(countText->text(), "4");

  health().Model().SetHealthCount(6);
  Frames(62);
  EXPECT_EQ(timer->text(), "");
}

}  // namespace
}  // namespace tftest

namespace tftest {
namespace {

// The gallery's sample player: the lives counter then shows the sample's lives and a running
// timer from the real systems; a wrong key or value is named and changes nothing.
TEST_F(HealthTest, ASamplePlayerSetsLivesTheTimerAndBalances) {
  std::vector<std::string> errors;
  EXPECT_TRUE(tf::ApplySamplePlayer({{"lives", 3}, {"nextLifeIn", 299}, {"coins", 12450}, {"catCoins", 860}},
                                    "UI/HealthTextBar.sample.json", errors));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(lives(), 3);
  EXPECT_EQ(money().Coin(), 12450);
  EXPECT_EQ(money().CatCoin(), 860);
  EXPECT_EQ(tf::HealthTextBar::RefreshText(), "04:59");
  engine->clock().AdvanceSeconds(1);
  EXPECT_EQ(tf::HealthTextBar::RefreshText(), "04:58");

  struct Bad {
    nlohmann::json player;
    const char* named;
  };
  for (const Bad& b : {Bad{{{"lives", -1}}, "lives cannot be negative"}, Bad{{{"hearts", 2}}, "unknown key 'hearts'"},
                       Bad{{{"nextLifeIn", 0}}, "nextLifeIn is 1 to 300"}, Bad{{{"coins", "many"}}, "coins wants a whole number"},
                       Bad{nlohmann::json::array(), "wants an object"}}) {
    SCOPED_TRACE(b.player.dump());
    errors.clear();
    EXPECT_FALSE(tf::ApplySamplePlayer(b.player, "x.sample.json", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(b.named), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].rfind("x.sample.json: @player: ", 0), 0u) << errors[0];
  }
  EXPECT_EQ(lives(), 3);
  EXPECT_EQ(money().Coin(), 12450);
}

}  // namespace
}  // namespace tftest
