/*
 * Covers what happens around a reward: the balance moves, an analytics report or shop-item event
 * goes out, a notice appears, and pieces fly to a target. The fixture listens to the analytics
 * signal and the shop-item event and collects what arrives, so a test can clear the lists, grant,
 * and compare. Grants take effect inside the call, while notices and flights need frames to be
 * stepped. The timing checks therefore count frames, sixty to a second. The flight tests play the
 * effect on its own, without granting anything.
 */
#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/core/event_manager.h"
#include "game/level_ui/add_item_tips.h"
#include "game/meta/meta_events.h"
#include "game/meta/meta_fixture.h"
#include "game/meta/reward_effect.h"
#include "game/meta/reward_system.h"
#include "game/persistence/game_data_manager.h"
#include "game/services/static_module.h"
#include "game/toolkit/pool/pool_manager.h"

namespace tftest {
namespace {

class RewardTest : public MetaTest {
 protected:
  void SetUp() override {
    MetaTest::SetUp();
    analytics = tf::StaticModule::OnEvent.Add([this](std::string n, std::string v) { reports.push_back(n + "=" + v); });
    tf::EventManager::On(tf::events::kAddShopItem, engine->scenes().persistent()->roots().front().get(), "test",
                         [this](tf::EventParam p) {
                           if (auto* w = p.As<tf::ShopItemWrap>()) shopItems.push_back(*w);
                         });
  }
  void TearDown() override {
    // The signal is static and its handler captures this fixture, so it has to be detached before
    // the fixture goes away.
    tf::StaticModule::OnEvent.Remove(analytics);
    MetaTest::TearDown();
  }
  tf::RewardSystem& rewards() { return app().GetSystem<tf::RewardSystem>(); }
  int Booster(tf::BoostType t) {
    for (auto& b : tf::GameDataManager::Instance()->gameData.boosterData)
      if (b.type == t) return b.count;
    // -1 tells a missing entry from a count of zero.
    return -1;
  }
  // The notices showing now, as "+ N" texts, oldest first.
  std::vector<std::string> Tips() {
    std::vector<std::string> out;
    for (auto* t : eng::Object::FindObjectsOfType<tf::AddItemTips>())
      if (t->_text) out.push_back(t->_text->text());
    return out;
  }
  int analytics = 0;
  std::vector<std::string> reports;
  std::vector<tf::ShopItemWrap> shopItems;
};

TEST_F(RewardTest, EachKindGrantsToItsBalanceOnceAndOnlyCoinsReportAnalytics) {
  struct Case {
    tf::RewardType type;
    std::function<int()> balance;
    tf::BoostType booster;  // None: no "add-shop-item"
  };
  std::vector<Case> cases = {
      {tf::RewardType::Coin, [&] { return money().Coin(); }, tf::BoostType::None},
      {tf::RewardType::CatCoin, [&] { return money().CatCoin(); }, tf::BoostType::None},
      {tf::RewardType::Life, [&] { return lives(); }, tf::BoostType::None},
      {tf::RewardType::Booster_Bomb, [&] { return Booster(tf::BoostType::Bomb); }, tf::BoostType::Bomb},
      {tf::RewardType::Booster_MissileH, [&] { return Booster(tf::BoostType::MissileH); }, tf::BoostType::MissileH},
      {tf::RewardType::Booster_MissileV, [&] { return Booster(tf::BoostType::MissileV); }, tf::BoostType::MissileV},
      {tf::RewardType::Booster_Hammer, [&] { return Booster(tf::BoostType::Hammer); }, tf::BoostType::Hammer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tf::RewardTypeName(c.type));
    // Emptied for each case, so a report or event left by the previous kind cannot satisfy this
    // one.
    reports.clear();
    shopItems.clear();
    // A fresh save has no booster list yet: a booster reward must not be lost.
    int before = std::max(0, c.balance());
    // A missing booster entry reads as -1 and was raised to 0 above, so the first grant of 2 has
    // to end on 2, not on 1.
    rewards().AddOneReward("quest3", {c.type, 2}, false);
    EXPECT_EQ(c.balance(), before + 2);
    // A coin grant reports the amount first and then the source string given to the grant; the
    // comparison depends on that order.
    if (c.type == tf::RewardType::Coin)
      EXPECT_EQ(reports, (std::vector<std::string>{"Coin_Get=2", "Coin_Get_Position=quest3"}));
    else
      EXPECT_TRUE(reports.empty());
    if (c.booster == tf::BoostType::None) {
      EXPECT_TRUE(shopItems.empty());
    } else {
      ASSERT_EQ(shopItems.size(), 1u);
      EXPECT_EQ(shopItems[0].shopItemType, tf::ShopItemType::Booster);
      EXPECT_EQ(shopItems[0].boosterType, c.booster);
      EXPECT_EQ(shopItems[0].count, 2);
    }
  }
  // Lives go past five; everything was stored.
  EXPECT_EQ(lives(), 7);
  // Five lives plus 2, and below 300 coins plus 2, read from storage rather than from the models.
  EXPECT_EQ(tf::SimulaterDataStorage::GetHealthCount(), 7);
  EXPECT_EQ(tf::SimulaterDataStorage::GetCoinCount(), 302);
  // The restart drops whatever was only in memory, so the two values after it must come from the
  // data directory.
  RestartLater(0);
  EXPECT_EQ(Booster(tf::BoostType::MissileV), 2);
  EXPECT_EQ(money().CatCoin(), 2);
}

TEST_F(RewardTest, DescriptionsNameTheItem) {
  using tf::BoostType, tf::RewardType, tf::ShopItemType;
  struct Case {
    RewardType type;
    ShopItemType item;
    BoostType booster;
  };
  for (const Case& c : {Case{RewardType::Coin, ShopItemType::Coin, BoostType::None},
                        Case{RewardType::Life, ShopItemType::Health, BoostType::None},
                        Case{RewardType::CatCoin, ShopItemType::CatCoin, BoostType::None},
                        Case{RewardType::Booster_Bomb, ShopItemType::Booster, BoostType::Bomb},
                        Case{RewardType::Booster_MissileH, ShopItemType::Booster, BoostType::MissileH},
                        Case{RewardType::Booster_MissileV, ShopItemType::Booster, BoostType::MissileV},
                        Case{RewardType::Booster_Hammer, ShopItemType::Booster, BoostType::Hammer}}) {
    tf::ShopItemWrap w = tf::DescribeReward({c.type, 4});
    EXPECT_EQ(w.shopItemType, c.item) << tf::RewardTypeName(c.type);
    // Kinds other than boosters must say None here, and the count passes through unchanged for all
    // of them.
    EXPECT_EQ(w.boosterType, c.booster) << tf::RewardTypeName(c.type);
    EXPECT_EQ(w.count, 4);
  }
}

TEST_F(RewardTest, ABatchIsGrantedAtOnceAndAnnouncedEightTenthsOfASecondApart) {
  rewards().AddManyRewardsOnce("CheckIn", {{tf::RewardType::Coin, 50}, {tf::RewardType::Life, 1},
                                           {tf::RewardType::CatCoin, 7}});
  // Checked before a single frame has run: the delay between notices must not hold back the
  // balances.
  EXPECT_EQ(money().Coin(), 350);
  EXPECT_EQ(lives(), 6);
  EXPECT_EQ(money().CatCoin(), 7);
  Frames(1);
  EXPECT_EQ(Tips(), (std::vector<std::string>{"+ 50"}));
  // One frame and these 45 make 46, short of the 0.8 s gap. Three more make 49 frames, 0.82 s, and
  // the second notice is there. Another 48 make 97 frames, 1.62 s, just past the third notice's
  // 1.6 s.
  Frames(45);  // 0.77 s
  EXPECT_EQ(Tips().size(), 1u);
  Frames(3);
  EXPECT_EQ(Tips(), (std::vector<std::string>{"+ 50", "+ 1"}));
  Frames(48);
  EXPECT_EQ(Tips(), (std::vector<std::string>{"+ 50", "+ 1", "+ 7"}));
  // Each notice floats for 2 s, fades for 1 s and goes.
  Frames(60 * 3);
  // The last notice came at about 1.6 s and lasts 3 s, so it ends near 4.6 s; the 277 frames
  // stepped by now are 4.62 s.
  EXPECT_TRUE(Tips().empty());
}

// The notices of a batch stack while they float and fade: none ever covers another, the newest
// stops at 300 above its anchor as a lone one does, and each fades whole, backing included.
TEST_F(RewardTest, NoticesOfABatchNeverCoverEachOtherWhileTheyFade) {
  rewards().AddManyRewardsOnce("StarChest", {{tf::RewardType::Coin, 50}, {tf::RewardType::Life, 1},
                                             {tf::RewardType::CatCoin, 7}});
  size_t most = 0;
  float lastTop = 0;
  // Five seconds outlast the whole batch, whose third notice starts at 1.6 s and ends at about 4.6
  // s.
  for (int f = 0; f < 60 * 5; ++f) {
    Frames(1);
    auto tips = eng::Object::FindObjectsOfType<tf::AddItemTips>();
    most = std::max(most, tips.size());
    for (size_t i = 0; i < tips.size(); ++i) {
      auto* a = eng::ui::RectOf(tips[i]->gameObject());
      ASSERT_NE(tips[i]->_back, nullptr);
      EXPECT_NEAR(tips[i]->_back->alpha(), tips[i]->_text->alpha(), 0.01f) << "frame " << f;
      if (tips[i]->_text->text() == "+ 7") lastTop = std::max(lastTop, a->anchoredPosition.y);
      for (size_t j = i + 1; j < tips.size(); ++j) {
        auto* b = eng::ui::RectOf(tips[j]->gameObject());
        // Half the sum of both heights is the distance at which two boxes just touch: two notices
        // 80 high must have their anchored positions at least 80 apart.
        EXPECT_GE(std::abs(a->anchoredPosition.y - b->anchoredPosition.y), (a->rect().height + b->rect().height) / 2)
            << tips[i]->_text->text() << " covers " << tips[j]->_text->text() << " at frame " << f;
      }
    }
  }
  // Between 1.6 s and 3 s the third notice has come and the first has not gone. Seeing all three
  // at once shows that the overlap check above had something to compare.
  EXPECT_EQ(most, 3u);
  EXPECT_FLOAT_EQ(lastTop, 300);
  EXPECT_TRUE(Tips().empty());
}

// Ten coins burst out and fly to the counter; the counter ends on the new balance once the
// last one has landed.
TEST_F(RewardTest, CoinsFlyInTurnAndTheCallbacksMarkTheFirstAndLastArrival) {
  eng::Object* o = eng::Object::Create("Effect");
  auto* effect = o->AddComponent<tf::RewardEffect>();
  effect->moveSpeed = 1000;
  std::vector<std::pair<int, double>> finished;
  std::vector<int> releasedAt;  // frame of each release
  effect->Play({0, 0, 0}, {0, 800, 0}, 10, [&](int s) { finished.push_back({s, engine->time().time}); });
  double start = engine->time().time;
  int last = 0;
  // Bounded at 300 frames, five seconds, so an effect that never ends fails the checks below
  // instead of hanging the test.
  for (int f = 1; f <= 300 && effect->IsPlaying(); ++f) {
    Frames(1);
    // Released() is a running total, so this notes a frame for each new coin, even if several
    // leave in the same frame.
    for (; last < effect->Released(); ++last) releasedAt.push_back(f);
    EXPECT_LE(effect->InFlight(), 10);
  }
  // Coin i is due at frame 1 + 6i, give or take one: the tenth (i = 9) at frame 55, 0.9 s after
  // the first.
  ASSERT_EQ(releasedAt.size(), 10u);
  // One every 0.1 s (six frames), the first at once.
  for (size_t i = 0; i < releasedAt.size(); ++i) EXPECT_NEAR(releasedAt[i], 1 + 6 * (int)i, 1) << i;
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[0].first, 0);
  EXPECT_EQ(finished[1].first, 1);
  EXPECT_LT(finished[0].second, finished[1].second);
  // The last coin left at 0.9 s; the flight of 0.8 s starts at a tenth of full speed.
  EXPECT_GT(finished[1].second - start, 0.9 + 0.8);
  // Every coin is back in its pool, idle.
  tf::ObjectRecycler* pool = tf::PoolManager::Instance()->GetRecycler("CoinEffectObject");
  ASSERT_NE(pool, nullptr);
  for (auto* c : pool->GetObjectList()) EXPECT_TRUE(c->IsAvailabe());
  EXPECT_EQ(effect->InFlight(), 0);
}

TEST_F(RewardTest, DisablingTheEffectRecallsTheCoinsInFlight) {
  for (auto kind : {tf::RewardEffect::RewardKind::Coin, tf::RewardEffect::RewardKind::Gem,
                    tf::RewardEffect::RewardKind::Cash}) {
    eng::Object* o = eng::Object::Create("Effect");
    o->SetActive(false);
    auto* effect = o->AddComponent<tf::RewardEffect>();
    effect->rewardType = kind;
    o->SetActive(true);
    bool done = false;
    // The target is far enough away that pieces are still in the air after 40 frames, about 0.67
    // s.
    effect->Play({0, 0, 0}, {0, 5000, 0}, 5, [&](int s) { done = done || s == 1; });
    Frames(40);
    EXPECT_GT(effect->InFlight(), 0);
    tf::ObjectRecycler* pool = tf::PoolManager::Instance()->GetRecycler(effect->PoolId());
    ASSERT_NE(pool, nullptr) << effect->PoolId();
    o->SetActive(false);
    EXPECT_EQ(effect->InFlight(), 0);
    for (auto* c : pool->GetObjectList()) EXPECT_TRUE(c->IsAvailabe());
    // A recall is not an arrival: the callback for the last piece must not have been called.
    EXPECT_FALSE(done);
  }
}

}  // namespace
}  // namespace tftest
