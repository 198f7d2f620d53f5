/*
 * Checks that the numbers on the coin, cat coin and life counters agree with the balances behind
 * them, both after a life is spent and after rewards fly in. The fixture instantiates layouts that
 * its base writes out, so it can build them only once the base has started the game. Balances
 * change in the app's systems; the tests never write to a counter, they step frames and read its
 * text back by child path.
 */
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/meta/currency_text_bar.h"
#include "game/meta/meta_fixture.h"
#include "game/meta/reward_effect.h"
#include "game/meta/reward_system.h"
#include "game/persistence/game_data_manager.h"

namespace tftest {
namespace {

// The three counters as their layouts build them, on a canvas of the home scene.
class RewardFlightTest : public MetaTest {
 protected:
  void SetUp() override {
    MetaTest::SetUp();
    canvas = eng::Object::Create("Canvas");
    canvas->AddComponent<eng::ui::Canvas>();
    eng::ui::RectOf(canvas);
    // Along the top, as the home screen has them.
    coins = Counter("UI/CoinTextBar", {-360, 860});
    catCoins = Counter("UI/CatCoinTextBar", {0, 860});
    lives = Counter("UI/HealthTextBar", {360, 860});
    middle = eng::Object::Create("Middle", canvas);
    eng::ui::RectOf(middle);
    Frames(1);
  }
  eng::Object* Counter(const std::string& path, eng::Vec2 at) {
    std::string error;
    eng::Object* o = engine->Service<eng::Resources>()->Instantiate(path, canvas, &error);
    EXPECT_NE(o, nullptr) << path << ": " << error;
    if (o) eng::ui::RectOf(o)->anchoredPosition = at;
    return o;
  }
  // A missing counter, child or text component gives "(none)", which cannot be mistaken for the
  // empty text expected of the timer at five lives.
  std::string Count(eng::Object* counter, const char* path) {
    eng::Object* n = counter ? counter->Find(path) : nullptr;
    auto* t = n ? n->GetComponent<eng::ui::Text>() : nullptr;
    return t ? t->text() : "(none)";
  }
  eng::Object* canvas = nullptr;
  eng::Object* middle = nullptr;  // where the pieces burst out
  eng::Object *coins = nullptr, *catCoins = nullptr, *lives = nullptr;
};

TEST_F(RewardFlightTest, CountersShowTheBalancesAndTheTimeToTheNextLife) {
  EXPECT_EQ(Count(coins, "Count"), "300");
  EXPECT_EQ(Count(catCoins, "Count"), "0");
  EXPECT_EQ(Count(lives, "Icon/Count"), "5");
  EXPECT_EQ(Count(lives, "Timer"), "");
  ASSERT_TRUE(health().ConsumeHealth(1));
  engine->clock().AdvanceSeconds(61);
  // 62 frames are just over one second at 60 frames a second. With the 61 s skipped before them
  // about 62 s have gone, and the 238 s left on the timer (03:58) make that up to 300 s.
  Frames(62);
  EXPECT_EQ(Count(lives, "Icon/Count"), "4");
  EXPECT_EQ(Count(lives, "Timer"), "03:58");
}

// Every kind granted once; coins and cat coins fly from the middle of the screen into their
// counters, which have finished counting by the time the last piece lands.
TEST_F(RewardFlightTest, AGrantOfEachKindEndsWithTheCountersOnTheNewBalances) {
  tf::RewardSystem& rewards = app().GetSystem<tf::RewardSystem>();
  rewards.AddManyRewardsOnce("CheckIn", {{tf::RewardType::Coin, 150}, {tf::RewardType::CatCoin, 30},
                                         {tf::RewardType::Life, 2}, {tf::RewardType::Booster_Bomb, 1},
                                         {tf::RewardType::Booster_MissileH, 1}, {tf::RewardType::Booster_MissileV, 1},
                                         {tf::RewardType::Booster_Hammer, 1}});
  struct Flight {
    tf::RewardEffect::RewardKind kind;
    eng::Object* to;
    bool landed = false;
  };
  // Filled completely before a flight starts: each callback keeps a reference to its element,
  // which would dangle if the vector grew.
  std::vector<Flight> flights = {{tf::RewardEffect::RewardKind::Coin, coins}, {tf::RewardEffect::RewardKind::Cash, catCoins}};
  for (Flight& f : flights) {
    eng::Object* o = eng::Object::Create("Effect", canvas);
    eng::ui::RectOf(o);
    // Kept inactive until the kind and speed are set, so the effect becomes active with its final
    // values.
    o->SetActive(false);
    auto* effect = o->AddComponent<tf::RewardEffect>();
    effect->rewardType = f.kind;
    effect->moveSpeed = 1500;
    o->SetActive(true);
    eng::Vec3 from = middle->position(), to = f.to->position();
    ASSERT_GT(std::abs(to.y - from.y), 100);  // a real flight
    // Stage 1 comes with the last piece. The flag latches, so a call with another stage cannot
    // clear it.
    effect->Play(from, to, 10, [&f](int stage) { f.landed = f.landed || stage == 1; });
  }
  ASSERT_TRUE(RunUntil([&] { return flights[0].landed && flights[1].landed; }, 10));
  EXPECT_EQ(Count(coins, "Count"), "450");
  EXPECT_EQ(Count(catCoins, "Count"), "30");
  EXPECT_EQ(Count(lives, "Icon/Count"), "7");
  for (auto t : {tf::BoostType::Bomb, tf::BoostType::MissileH, tf::BoostType::MissileV, tf::BoostType::Hammer}) {
    // Stays -1 when the type has no entry, so a lost booster grant fails below.
    int n = -1;
    for (auto& b : tf::GameDataManager::Instance()->gameData.boosterData)
      if (b.type == t) n = b.count;
    EXPECT_EQ(n, 1) << (int)t;
  }
}

}  // namespace
}  // namespace tftest
