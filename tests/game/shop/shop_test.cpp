// The shop dialog as the player meets it: in a level after tapping an empty booster or
// needing a life, and on the home screen.
#include "../level_ui/level_loop_fixture.h"

#include <nlohmann/json.hpp>

#include "engine/core/keys.h"
#include "engine/ui/ui_image.h"
#include "game/level_ui/add_item_tips.h"
#include "game/shop/shop_config.h"
#include "game/shop/shop_dialog.h"
#include "game/toolkit/dialog/floating_window.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/toolkit/resources/resources_manager.h"

namespace tf::test {
namespace {

// Adds a record of the shop's events to the level fixture: shopLog counts them, and added keeps
// the items that were handed out. The lookup helpers return "?", -1 or an empty text when
// something is missing, so a comparison fails instead of following a null pointer.
class Shop : public LevelLoop {
 protected:
  void SetUp() override {
    LevelLoop::SetUp();
    shopLog = std::make_unique<LoopEventLog>(
        std::vector<std::string>{events::kAddShopItem, events::kPauseGame, events::kResumeGame});
    // The item is copied out of the event so that tests can look at it after the emit has
    // returned. The owner and the name "added" together identify the handler, and TearDown passes
    // the same pair to take it off.
    EventManager::On(events::kAddShopItem, &self, "added", [this](EventParam p) {
      if (auto* w = p.As<ShopItemWrap>()) added.push_back(*w);
    });
  }
  void TearDown() override {
    // The handler captures this fixture, so it has to go before the fixture does. The order is the
    // reverse of SetUp.
    EventManager::Off(events::kAddShopItem, &self, "added");
    shopLog.reset();
    LevelLoop::TearDown();
  }
  // Level 1 under way with no bombs left.
  void InLevel() {
    Open(1);
    Play();
    // The counts are changed directly in the game data, so the bar has to be told to redraw them
    // below.
    for (auto& b : Data().boosterData) b.count = 0;
    bar = Find<GameBottom>();
    ASSERT_TRUE(bar);
    bar->ShowCounts();
  }
  ShopDialog* OpenShop() const { return Find<ShopDialog>(); }
  int Bombs() const {
    for (auto& b : Data().boosterData)
      if (b.type == BoostType::Bomb) return b.count;
    // No bomb record at all, which is different from a record with none left.
    return -1;
  }
  std::string Label(ShopDialog* d, eng::ui::Text* t) const { return d && t ? t->text() : "?"; }
  static std::string Floating() {
    FloatingWindow* w = FloatingWindow::Instance();
    return w && w->IsShowing() && w->_text ? w->_text->text() : "";
  }
  static bool Red(eng::ui::Text* t) { return t && t->color() == ShopDialog::kShortColor; }
  // Steps until the shop dialog has gone.
  bool Closed() {
    // The dialog takes some frames to leave, so this polls for up to two seconds instead of
    // looking once.
    return harness->StepUntil([&] { return OpenShop() == nullptr; }, 2.0);
  }
  std::unique_ptr<LoopEventLog> shopLog;
  std::vector<ShopItemWrap> added;
  // Null until InLevel() has run.
  GameBottom* bar = nullptr;
  eng::Lifetime self;
};

TEST_F(Shop, AnEmptyBoosterOpensTheShopAndBombsSellUntilTheCoinsRunOut) {
  InLevel();
  SetCoins(250);
  // Level 1's tutorial pauses the level too; the shop's own pause is the one after the tap.
  const int pausesBefore = shopLog->Count(events::kPauseGame);
  bar->UseBooster(0);  // the bomb, none left
  harness->Step();
  ShopDialog* d = OpenShop();
  ASSERT_TRUE(d) << "tapping an empty booster must open the shop";
  EXPECT_TRUE(d->isInGame());
  EXPECT_EQ(d->shopItemType, ShopItemType::Booster);
  EXPECT_EQ(d->boostType, BoostType::Bomb);
  EXPECT_EQ(Label(d, d->TitleLable), LocalizationManager::GetTextByTag("shop_booster_title"));
  EXPECT_EQ(Label(d, d->CountLabel), "+ 1");
  EXPECT_EQ(Label(d, d->BuyButtonLabel), "100");
  EXPECT_EQ(Label(d, d->currentCoinLabel), "250");
  ExpectCaptionedCoins(d, d->currentCoinLabel);
  EXPECT_FALSE(Red(d->BuyButtonLabel));
  EXPECT_EQ(d->ContentImage->sprite, ResourcesManager::Load<eng::Sprite>("Textures/Boost/3"));
  EXPECT_EQ(shopLog->Count(events::kPauseGame), pausesBefore + 1);

  // One row for each press on Buy at 100 coins: 250 becomes 150, then 50, and the third press is
  // refused. The price turns red as soon as the remaining coins no longer cover it, so it is
  // already red after the second purchase.
  struct Step {
    int coinsAfter, bombsAfter;
    bool red, open;
  } steps[] = {{150, 1, false, true}, {50, 2, true, true}, {50, 2, true, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.coinsAfter);
    Press(d, "Dialog/Buy");
    EXPECT_EQ(Coins(), s.coinsAfter);
    EXPECT_EQ(Bombs(), s.bombsAfter);
    // After the refused press the dialog is on its way out, so its labels are not checked any
    // more.
    if (!s.open) break;
    EXPECT_EQ(Label(d, d->currentCoinLabel), std::to_string(s.coinsAfter));
    EXPECT_EQ(Red(d->BuyButtonLabel), s.red);
    EXPECT_EQ(bar->CountText(0), std::to_string(s.bombsAfter)) << "the booster bar follows each purchase";
    EXPECT_EQ(OpenShop(), d) << "the dialog stays for more";
  }
  // The third: not enough coins, said so, and in a level the dialog goes.
  EXPECT_EQ(Floating(), LocalizationManager::GetTextByTag("out_of_coin_tip"));
  EXPECT_TRUE(Closed());
  EXPECT_EQ(shopLog->Count(events::kResumeGame), 1);
  // Three presses but two events: a refused purchase announces nothing.
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].shopItemType, ShopItemType::Booster);
  EXPECT_EQ(added[0].boosterType, BoostType::Bomb);
  EXPECT_EQ(added[0].count, 1);
  // The purchases were saved.
  auto saved = GameDataManager::LoadGameData(GameDataManager::FilePath());
  // Read from the file again, not from the live data, so this fails if the purchases changed only
  // memory.
  for (auto& b : saved.boosterData) {
    if (b.type == BoostType::Bomb) {
      EXPECT_EQ(b.count, 2);
    }
  }
}

// A life costs 300 coins and closes the dialog; with a full stock nothing is sold (a bought
// sixth life would never be missed by the refill), said so, and the dialog stays.
TEST_F(Shop, ALifeCostsThreeHundredCoinsAndIsNotSoldOverAFullStock) {
  InLevel();
  // The rows sit on the edges of both rules. 300 coins is just enough and leaves 0, while 299 is
  // one short. With 5 or 6 lives the 900 coins would pay for the life, so the refusal can only
  // come from the full stock.
  struct Case {
    int coins, lives, coinsAfter, livesGained;
    const char* floating;
    bool closes;
  } cases[] = {{300, 4, 0, 1, "", true},
               {299, 4, 299, 0, "out_of_coin_tip", true},
               {300, 0, 0, 1, "", true},
               {900, 5, 900, 0, "lives_full_tip", false},
               {900, 6, 900, 0, "lives_full_tip", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.coins) + " coins, " + std::to_string(c.lives) + " lives");
    SetCoins(c.coins);
    SetLives(c.lives);
    // Emptied for each row, so that the size and added[0] below speak of this purchase alone.
    added.clear();
    EventManager::Emit(events::kBuyHealth);
    harness->Step();
    ShopDialog* d = OpenShop();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->shopItemType, ShopItemType::Health);
    EXPECT_EQ(Label(d, d->TitleLable), LocalizationManager::GetTextByTag("shop_life_title"));
    EXPECT_EQ(Label(d, d->BuyButtonLabel), "300");
    // The colour follows the coins only: with 900 coins and full lives the price is not red,
    // although the sale is refused.
    EXPECT_EQ(Red(d->BuyButtonLabel), c.coins < 300);
    Press(d, "Dialog/Buy");
    EXPECT_EQ(Coins(), c.coinsAfter);
    EXPECT_EQ(Lives(), c.lives + c.livesGained);
    EXPECT_EQ(added.size(), (size_t)c.livesGained);
    if (c.livesGained) {
      EXPECT_EQ(added[0].shopItemType, ShopItemType::Health);
    }
    if (*c.floating) {
      EXPECT_EQ(Floating(), LocalizationManager::GetTextByTag(c.floating));
    }
    if (!c.closes) {
      // A full second gives a dialog that wrongly closes the time to disappear. It is then closed
      // by hand, so that the next row does not find the old one.
      harness->StepSeconds(1);
      EXPECT_EQ(OpenShop(), d) << "nothing was sold; the dialog stays";
      d->CloseShop();
    }
    EXPECT_TRUE(Closed());
  }
}

TEST_F(Shop, CoinsLeadToTheHomeShopPageAndInALevelTheButtonDoesNothing) {
  InLevel();
  SetCoins(40);
  ShopDialog* d = OpenShopDialog(ui->container, {ShopItemType::Coin, BoostType::None, 0}, true);
  ASSERT_TRUE(d);
  harness->Step();
  EXPECT_EQ(Label(d, d->BuyButtonLabel), LocalizationManager::GetTextByTag("shop_go_shop"));
  // The item was passed with a count of 0, so the amount shown does not come from the caller.
  EXPECT_EQ(Label(d, d->CountLabel), "+ 100");
  EXPECT_EQ(d->BuyButtonImage->sprite, d->ShopImage);
  Press(d, "Dialog/Buy");
  harness->StepSeconds(1);
  EXPECT_EQ(OpenShop(), d);
  EXPECT_EQ(Coins(), 40);
  EXPECT_TRUE(added.empty());
  // With the home tab bar up, the same button shows its shop page and the dialog goes.
  int pageShown = 0;
  // Registering a callback is what makes the home shop page available to the button; no home
  // screen is loaded here.
  HomeShopPage::Register(&self, [&] { ++pageShown; });
  Press(d, "Dialog/Buy");
  EXPECT_EQ(pageShown, 1);
  EXPECT_TRUE(Closed());
  // The callback refers to the local counter, so it must not stay registered once this test
  // returns.
  HomeShopPage::Unregister(&self);
  EXPECT_FALSE(HomeShopPage::Available());
}

TEST_F(Shop, OnTheHomeScreenTooFewCoinsKeepTheDialogOpen) {
  InLevel();
  SetCoins(99);
  // The last argument says whether the shop was opened in a level. With false a refusal leaves the
  // dialog up, while the same refusal in a level closes it, even though a level is loaded in both
  // tests.
  ShopDialog* d = OpenShopDialog(nullptr, {ShopItemType::Booster, BoostType::Hammer, 0}, false);
  ASSERT_TRUE(d);
  harness->Step();
  EXPECT_EQ(d->ContentImage->sprite, ResourcesManager::Load<eng::Sprite>("Textures/Boost/6"));
  Press(d, "Dialog/Buy");
  EXPECT_EQ(Coins(), 99);
  EXPECT_EQ(Floating(), LocalizationManager::GetTextByTag("out_of_coin_tip"));
  harness->StepSeconds(1);
  EXPECT_EQ(OpenShop(), d);
  Press(d, "Dialog/Close");
  EXPECT_TRUE(Closed());
}

// The level's interface names the shop's template; one that cannot be made sells nothing.
TEST_F(Shop, TheLevelOpensTheShopFromItsOwnTemplateSetting) {
  InLevel();
  SetCoins(500);
  // The name is looked up at the moment of opening, so a change takes effect on the next tap.
  ui->shopDialog = "Dialogs/NoSuchShop";
  bar->UseBooster(0);
  harness->Step();
  EXPECT_EQ(OpenShop(), nullptr);
  EXPECT_EQ(Coins(), 500);
  ui->shopDialog = ShopDialog::kTemplate;
  // The same tap again, to show that the failed attempt did not leave the booster bar stuck.
  bar->UseBooster(0);
  harness->Step();
  EXPECT_TRUE(OpenShop());
}

// A purchase's "+ 1" floats above the shop, which stays open, but never over its buttons, and
// it is not a dialog: Escape while it floats closes the shop.
TEST_F(Shop, APurchaseNoticeFloatsAboveTheShopClearOfItsButtons) {
  InLevel();
  SetCoins(1000);
  bar->UseBooster(0);
  harness->Step();
  ShopDialog* d = OpenShop();
  ASSERT_TRUE(d);
  // Lets the buttons reach their final size and place before the notices are compared with them.
  harness->StepSeconds(0.5);  // the dialog's pop
  Press(d, "Dialog/Buy");
  // Two quick purchases put two notices on screen together, and each must keep clear of the
  // buttons.
  Press(d, "Dialog/Buy");
  harness->Step();
  auto notices = [] { return eng::Object::FindObjectsOfType<AddItemTips>(); };
  ASSERT_EQ(notices().size(), 2u);
  std::vector<eng::ui::Button*> buttons = d->gameObject()->GetComponentsInChildren<eng::ui::Button>();
  ASSERT_GE(buttons.size(), 3u);  // buy, free, close
  // Rectangles that merely touch do not overlap: with x from 0 to 10 and from 10 to 20, the test
  // 10 < 10 fails.
  auto overlap = [](const eng::ui::Rect& a, const eng::ui::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
  };
  // The 180 frames are only an upper bound, as the loop ends at frame 30 once Escape has been
  // sent. If the notices vanished earlier, no Escape would be sent and the final check for a
  // closed shop would fail.
  for (int f = 0; f < 60 * 3 && !notices().empty(); ++f) {
    for (AddItemTips* t : notices()) {
      // A later sibling is drawn on top of an earlier one.
      EXPECT_GT(t->gameObject()->GetSiblingIndex(), d->gameObject()->GetSiblingIndex()) << "drawn under the shop";
      for (eng::ui::Button* b : buttons)
        EXPECT_FALSE(overlap(eng::ui::RectOf(t->gameObject())->ScreenRect(), eng::ui::RectOf(b->gameObject())->ScreenRect()))
            << "a notice covers " << b->gameObject()->name() << " at frame " << f;
    }
    if (f == 30) {
      // The notices lie above the shop, yet the shop must still count as the top dialog, since
      // Escape goes to that one.
      EXPECT_EQ(ui->TopDialog(), d->gameObject());
      harness->engine().input().QueueKey(eng::keys::Escape, true);
      harness->Step();
      harness->engine().input().QueueKey(eng::keys::Escape, false);
      // The dialog still exists while it animates away, so its closing state is checked here and
      // its absence after the loop.
      EXPECT_TRUE(d->closing()) << "Escape went to the notice, not the shop";
      EXPECT_FALSE(notices().empty()) << "Escape took the notice away";
      break;
    }
    harness->Step();
  }
  EXPECT_TRUE(Closed());
}

TEST_F(Shop, ABoosterKindWithoutARecordCannotBeBoughtOrEarned) {
  InLevel();
  SetCoins(500);
  // With an advert ready and 500 coins in hand, neither a missing advert nor the price can explain
  // why the buttons do nothing.
  harness->fakes().adverts->rewardedReady = true;
  ShopDialog* d = OpenShopDialog(ui->container, {ShopItemType::Booster, BoostType::None, 0}, true);
  ASSERT_TRUE(d);
  Press(d, "Dialog/Buy");
  Press(d, "Dialog/Free");
  EXPECT_EQ(Coins(), 500);
  EXPECT_TRUE(added.empty());
  // The advert must not even start, or the player would watch it for no reward.
  EXPECT_TRUE(harness->fakes().adverts->shown.empty());
}

// Without an advert to show the free button says so and grants nothing; with one watched to
// the end each item is given and the dialog goes.
TEST_F(Shop, TheFreeButtonGivesTheItemOnlyForAWatchedAdvert) {
  InLevel();
  // With no coins, the first item can only have been given for the advert, not sold.
  SetCoins(0);
  struct Case {
    ShopItemType type;
    const char* placement;
  } cases[] = {{ShopItemType::Booster, "ShopDialogBooster"}, {ShopItemType::Coin, "ShopDialogCoin"},
               {ShopItemType::Health, "ShopDialogHealth"}};
  FakeAdverts& ads = *harness->fakes().adverts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    for (bool available : {false, true}) {
      ads.rewardedReady = available;
      // Read again in each round, because earlier rounds have already added to these numbers.
      const int coins = Coins(), lives = Lives(), bombs = Bombs();
      ShopDialog* d = OpenShopDialog(ui->container, {c.type, BoostType::Bomb, 0}, true);
      ASSERT_TRUE(d);
      harness->Step();
      Press(d, "Dialog/Free");
      harness->StepSeconds(0.2);
      if (!available) {
        EXPECT_EQ(Floating(), LocalizationManager::GetTextByTag("noAd_tip"));
        EXPECT_EQ(Coins(), coins);
        EXPECT_EQ(Lives(), lives);
        EXPECT_EQ(Bombs(), bombs);
        EXPECT_EQ(OpenShop(), d);
        // The refusal leaves the dialog open, so it has to be closed before the next round opens
        // its own.
        d->CloseShop();
        ASSERT_TRUE(Closed());
        continue;
      }
      EXPECT_EQ(ads.shown.back(), c.placement);
      // Exactly one of the three numbers may rise: coins by 100, lives by 1 or bombs by 1.
      EXPECT_EQ(Coins(), coins + (c.type == ShopItemType::Coin ? 100 : 0));
      EXPECT_EQ(Lives(), lives + (c.type == ShopItemType::Health ? 1 : 0));
      EXPECT_EQ(Bombs(), bombs + (c.type == ShopItemType::Booster ? 1 : 0));
      EXPECT_TRUE(Closed());
    }
  }
}

// The shop page's configuration: a broken entry is left out and the rest loads. Numbers that
// are not whole, or that do not fit, must not turn into a plausible count.
TEST(ShopConfigRead, BrokenEntriesAreLeftOutAndTheRestLoads) {
  // The count is pasted in as raw JSON text, so a row can hold a number too large for any integer
  // type or a quoted string. The extra text follows the rewards and therefore brings its own
  // leading comma.
  auto entry = [](const std::string& count, const std::string& extra = "") {
    return R"({"kind": "advert", "title": "t", "rewards": [{"type": "Coin", "count": )" + count + "}]" + extra + "}";
  };
  // The oversized discount rate is 2^32 + 50. Cut to 32 bits it would become 50, which another row
  // shows to be acceptable, so the range has to be checked before the number is narrowed. Reward
  // types may be given as numbers too: 6 is known and 7 is not.
  struct Case {
    std::string entry;
    bool kept;
  } cases[] = {{entry("150"), true},
               {R"({"kind": "advert", "rewards": [{"type": 6, "count": 5}]})", true},
               {entry("0"), false},
               {entry("-3"), false},
               {entry("4294967297"), false},  // would wrap to 1
               {entry("18446744073709551615"), false},
               {entry("1e300"), false},
               {entry("2.5"), false},
               {entry("\"5\""), false},
               {entry("5", R"(, "discountRate": 4294967346)"), false},
               {entry("5", R"(, "discountRate": 50)"), true},
               {R"({"kind": "advert", "rewards": []})", false},
               {R"({"kind": "advert", "rewards": [{"type": "Gold", "count": 5}]})", false},
               {R"({"kind": "advert", "rewards": [{"type": 7, "count": 5}]})", false},
               {R"({"title": "no kind"})", false},
               {R"([1, 2])", false},
               {R"(null)", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // A good entry follows the one under test, so reading that stops at the first bad entry is
    // noticed. Two entries are expected when the first is kept and one when it is left out.
    auto json = nlohmann::json::parse(R"({"entries": [)" + c.entry + R"(, {"kind": "advert", "rewards": [{"type": "Life", "count": 1}]}]})");
    testing::internal::CaptureStderr();
    ShopConfig config = ShopConfig::Read(json, "test.json");
    // The capture ends before the first assertion, because a failing ASSERT leaves the test at
    // once and would leave stderr redirected.
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(config.entries.size(), c.kept ? 2u : 1u);
    EXPECT_EQ(config.entries.back().rewards.at(0).type, RewardType::Life) << "the good entry after it was lost";
    if (c.kept) {
      EXPECT_GT(config.entries[0].rewards.at(0).count, 0);
    } else {
      // The message must give the entry's position in the file, which is 0 for the one under test.
      EXPECT_NE(log.find("test.json entry 0 is left out"), std::string::npos) << log;
    }
  }
  // Here the document itself has the wrong shape: entries is not a list, the top level is not an
  // object, or the key is absent. Each must give an empty configuration and not an exception.
  for (const char* whole : {R"({"entries": {}})", R"([])", R"({"entry": []})"}) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ShopConfig::Read(nlohmann::json::parse(whole), "test.json").entries.empty()) << whole;
    // The text is not needed, but the capture has to be ended, since only one can be open at a
    // time.
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace
}  // namespace tf::test
