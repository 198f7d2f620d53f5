#include <gtest/gtest.h>

#include "engine/core/keys.h"
#include "engine/ui/scroll_rect.h"
#include "game/board/board.h"
#include "game/level_ui/level_dialog.h"
#include "game/level_ui/setting_menu.h"
#include "game/shop/shop_dialog.h"
#include "game/toolkit/localization/localization_manager.h"
#include "home_fixture.h"

namespace tf::test {
namespace {

using home::BottomBar;
using home::PageView;
using home::TopBar;

// A normal start goes through the loading stand-in to the home screen, on the home page.
TEST_F(HomeTest, NormalStartLandsOnTheHomePage) {
  ASSERT_TRUE(StartGame(harness->engine(), "LoadingScene"));
  ASSERT_TRUE(harness->StepUntil([&] { return harness->engine().scenes().IsLoaded(home::kHomeSceneName); }, 3.0));
  EXPECT_FALSE(LevelLoaded());
  harness->StepSeconds(1.0);
  auto* bar = Find<BottomBar>();
  auto* pages = Find<PageView>();
  ASSERT_TRUE(bar && pages);
  EXPECT_EQ(bar->currentPageIndex, 2);
  EXPECT_EQ(pages->curIndex, 2);
  EXPECT_NEAR(pages->rect->horizontalNormalizedPosition(), 0.5f, 0.01f) << "page 2 of 5 is the middle";
  EXPECT_EQ(TextOf(Find<home::Home>()->_textLevelTitle), "Level 1");
}

// Play takes a life and loads the next level through the level context; a map level the same.
TEST_F(HomeTest, StartingALevelSpendsALifeAndLoadsIt) {
  struct Case {
    const char* what;
    bool byMap;
    int level;
  };
  for (Case c : {Case{"play button, next level", false, 3}, Case{"map button, earlier level", true, 2}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    OpenHome([] {
      Won({3, 2});
      Data().selectedTheme = true;
    });
    ASSERT_EQ(Lives().HealthCount(), 5);
    if (c.byMap) {
      Map* map = OpenMap();
      ASSERT_TRUE(map && map->UnfoldedItem());
      map->UnfoldedItem()->levelItems()[c.level - 1]->StartGame();
    } else {
      auto* play = home->gameObject()->Find("Pages/Content/HomePage/HomeContent/Play");
      ASSERT_TRUE(play);
      play->GetComponent<eng::ui::Button>()->Press();
    }
    EXPECT_EQ(Lives().HealthCount(), 4) << "the life is spent before the scene changes";
    ASSERT_TRUE(WaitForLevel(c.level));
    EXPECT_EQ(ActiveLevelContext().choice.level, c.level);
    EXPECT_TRUE(ActiveLevelContext().choice.shipped());
    EXPECT_EQ(Data().currentLevelIndex, c.level);
    EXPECT_FALSE(harness->engine().scenes().IsLoaded(home::kHomeSceneName));
  }
}

// Past the last level, or with the level's file damaged, play costs no life: the level scene
// says why and shows the way home.
TEST_F(HomeTest, PlayCostsNoLifeForALevelThatCannotBePlayed) {
  AssetsWith assets(AssetsWith::Files{{"Levels/3.json", "garbage"}});
  for (int highest : {3, 201}) {
    SCOPED_TRACE(highest);
    TearDown();
    HarnessOptions o;
    o.assetDir = assets.path();
    harness = std::make_unique<Harness>(o);
    OpenHome([highest] {
      Data().highestLevelIndex = highest;
      Data().selectedTheme = true;
    });
    auto* play = home->gameObject()->Find("Pages/Content/HomePage/HomeContent/Play");
    ASSERT_TRUE(play);
    play->GetComponent<eng::ui::Button>()->Press();
    ASSERT_TRUE(WaitForLevel(highest));
    level::MoreLevelsDialog* more = nullptr;
    ASSERT_TRUE(harness->StepUntil([&] { return (more = Find<level::MoreLevelsDialog>()) != nullptr; }, 3.0));
    EXPECT_EQ(Lives().HealthCount(), 5);
    EXPECT_EQ(more->messageLabel->text(), highest == 3 ? LocalizationManager::GetTextByTag("level_broken", "3")
                                                       : LocalizationManager::GetTextByTag("more_levels_coming", "200"));
  }
  harness.reset();  // before its assets go
}

// Without a life nothing loads: the shop opens for one life, from play and from the map. A life
// bought there for coins lets play go on; the coin item leads to the shop page.
TEST_F(HomeTest, NoLivesOpensTheShopForLives) {
  OpenHome([] {
    Won({3});
    Data().selectedTheme = true;
    Lives().SetHealthCount(0);
    App::Instance().CurrencyModel.SetCoin(300);
  });
  auto shops = [] { return eng::Object::FindObjectsOfType<ShopDialog>(); };
  home->StartGame();
  harness->Step(2);
  ASSERT_EQ(shops().size(), 1u) << "no shop dialog";
  ShopDialog* shop = shops()[0];
  EXPECT_EQ(shop->shopItemType, ShopItemType::Health);
  EXPECT_FALSE(shop->isInGame());
  home->StartGameByLevel(1);
  harness->StepSeconds(1.0);
  EXPECT_EQ(shops().size(), 2u) << "the map's level buttons ask for a life too";
  EXPECT_FALSE(LevelLoaded());
  EXPECT_EQ(Lives().HealthCount(), 0);

  shop->BuyButtonClick();
  EXPECT_EQ(Lives().HealthCount(), 1);
  EXPECT_EQ(App::Instance().CurrencyModel.Coin(), 0);
  for (ShopDialog* d : shops()) d->CloseShop();
  harness->StepSeconds(1.0);
  EXPECT_TRUE(shops().empty());

  // Coins: the dialog's buy button leads to the shop page.
  home->_topBar->ShowCoinShop();
  harness->Step(2);
  ASSERT_EQ(shops().size(), 1u);
  EXPECT_EQ(shops()[0]->shopItemType, ShopItemType::Coin);
  shops()[0]->BuyButtonClick();
  harness->StepSeconds(1.0);
  EXPECT_EQ(Find<BottomBar>()->currentPageIndex, 0);
  EXPECT_TRUE(shops().empty());

  home->StartGame();
  EXPECT_EQ(Lives().HealthCount(), 0);
  EXPECT_TRUE(WaitForLevel(2));
}

// The first level ever: the life goes, the theme dialog comes, and only its close (here Enter,
// its OK) loads level 1. Closing it with tile theme 1 kept sets the Mahjong rules, also over the
// other rules an earlier build's new save held.
TEST_F(HomeTest, FirstPlayEverOffersTheThemeDialogFirst) {
  OpenHome();
  ASSERT_FALSE(Data().selectedTheme);
  ASSERT_EQ(Data().themeIndex, 1);
  Data().gameMode = 2;
  home->StartGame();
  EXPECT_EQ(Lives().HealthCount(), 4);
  harness->StepSeconds(1.0);
  auto* theme = Find<ThemeDialog>();
  ASSERT_TRUE(theme) << "no theme dialog";
  EXPECT_FALSE(LevelLoaded());
  harness->engine().input().QueueKey(eng::keys::Return, true);
  harness->Step();
  harness->engine().input().QueueKey(eng::keys::Return, false);
  ASSERT_TRUE(WaitForLevel(1));
  EXPECT_TRUE(Data().selectedTheme);
  EXPECT_EQ(Lives().HealthCount(), 4) << "one life for the one start";
  EXPECT_EQ(Data().gameMode, 1);
  auto* board = Find<Board>();
  ASSERT_TRUE(board);
  EXPECT_EQ(board->gameMode, GameMode::Mahjong);
}

// The next level's title, its chapter and that chapter's stars.
TEST_F(HomeTest, LevelTextsShowTheNextLevelAndItsChapter) {
  OpenHome([] {
    Won({3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 1});  // 1-22 passed
    PlayerDataStorage::SetLevelStars(41, 3);  // a later chapter's stars do not count
  });
  EXPECT_EQ(TextOf(home->_textLevelTitle), "Level 23");
  EXPECT_EQ(TextOf(home->_textChapter), "Chapter 2");
  EXPECT_EQ(TextOf(home->_starCountText), "3/60");
}

// Arriving home shows the home page from the first frame: the pages do not glide in from the
// shop page on every return.
TEST_F(HomeTest, ArrivalShowsTheHomePageAtOnce) {
  ASSERT_TRUE(StartGame(harness->engine(), SceneManager::BasicSceneName));
  ASSERT_TRUE(harness->StepUntil([] { return App::Instance().SceneManager.BasicSceneLoaded; }, 5.0));
  harness->LoadScene(home::kHomeSceneName);
  int shown = 0;
  for (int f = 0; f < 30; ++f) {
    harness->Step();
    auto* pages = Find<home::PageView>();
    if (!pages || !pages->rect || pages->posList.size() < 3) continue;
    ++shown;
    EXPECT_NEAR(pages->rect->horizontalNormalizedPosition(), pages->posList[2], 1e-3) << "frame " << f;
  }
  EXPECT_GT(shown, 20);
}

// A tab moves the pages to its page; the selected tab and the arrow keys' ends do nothing.
TEST_F(HomeTest, TabsAndArrowKeysTurnThePages) {
  OpenHome();
  auto* bar = Find<BottomBar>();
  auto* pages = Find<PageView>();
  ASSERT_TRUE(bar && pages && pages->rect);
  harness->StepSeconds(0.5);
  const float home = pages->rect->horizontalNormalizedPosition();
  bar->ClickButton(2);
  harness->StepSeconds(0.5);
  EXPECT_FLOAT_EQ(pages->rect->horizontalNormalizedPosition(), home) << "the selected tab moved the pages";

  bar->buttons[0]->Press();
  harness->StepSeconds(1.0);
  EXPECT_EQ(bar->currentPageIndex, 0);
  EXPECT_NEAR(pages->rect->horizontalNormalizedPosition(), 0.f, 0.01f);
  // Raised and larger while selected; the home tab back at rest.
  EXPECT_NEAR(bar->buttons[0]->gameObject()->localScale.x, BottomBar::kActiveScale, 0.01f);
  EXPECT_NEAR(bar->buttons[2]->gameObject()->localScale.x, 1.f, 0.01f);

  auto key = [&](int k) {
    harness->engine().input().QueueKey(k, true);
    harness->Step();
    harness->engine().input().QueueKey(k, false);
    harness->Step();
  };
  key(eng::keys::Left);
  EXPECT_EQ(bar->currentPageIndex, 0) << "no page left of the first";
  for (int i = 0; i < 6; ++i) key(eng::keys::Right);
  EXPECT_EQ(bar->currentPageIndex, 4) << "no page right of the last";
  harness->StepSeconds(1.0);
  EXPECT_NEAR(pages->rect->horizontalNormalizedPosition(), 1.f, 0.01f);
}

// A drag that ends between pages glides to the nearest one and selects its tab.
TEST_F(HomeTest, ADragSettlesOnTheNearestPage) {
  OpenHome();
  auto* bar = Find<BottomBar>();
  auto* pages = Find<PageView>();
  ASSERT_TRUE(bar && pages);
  harness->StepSeconds(0.5);
  // A third of a page to the left from the home page (the window is 540 wide).
  harness->Drag({400, 1200 / 2}, {220, 1200 / 2}, 8);
  harness->StepSeconds(1.0);
  EXPECT_EQ(pages->curIndex, 2) << "a third of a page is not enough";
  harness->Drag({450, 480}, {100, 480}, 8);
  harness->StepSeconds(1.0);
  EXPECT_EQ(pages->curIndex, 3);
  EXPECT_EQ(bar->currentPageIndex, 3);
  EXPECT_NEAR(pages->rect->horizontalNormalizedPosition(), 0.75f, 0.01f);
}

// Nearest page by normalized distance; an exact tie goes to the lower page.
TEST(PageViewTest, NearestPageTakesTheLowerOnATie) {
  const std::vector<float> five{0, 0.25f, 0.5f, 0.75f, 1};
  struct Case {
    float at;
    int page;
  };
  for (Case c : {Case{0.125f, 0}, Case{0.375f, 1}, Case{0.62f, 2}, Case{0.9f, 4}, Case{-0.3f, 0}, Case{1.4f, 4}}) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(PageView::NearestPage(five, c.at), c.page);
  }
  EXPECT_EQ(PageView::NearestPage({0, 1}, 0.5f), 0);
  EXPECT_EQ(PageView::NearestPage({}, 0.5f), -1);
}

// Escape closes what is on top: a shop dialog over the map first (the arrow keys leave the
// pages alone under it), then the map; the first theme choice closes as its own button does.
TEST_F(HomeTest, EscapeClosesTheTopDialogThenTheMap) {
  OpenHome();
  auto key = [&](int k) {
    harness->engine().input().QueueKey(k, true);
    harness->Step();
    harness->engine().input().QueueKey(k, false);
    harness->Step();
  };
  auto shops = [] { return eng::Object::FindObjectsOfType<ShopDialog>(); };
  Map* map = OpenMap();
  ASSERT_TRUE(map);
  EXPECT_FALSE(home->_homeContentObj->activeSelf());
  home->_topBar->ShowHealthShop();
  harness->StepSeconds(0.5);
  ASSERT_EQ(shops().size(), 1u);
  auto* bar = Find<BottomBar>();
  const int page = bar->currentPageIndex;
  key(eng::keys::Left);
  EXPECT_EQ(bar->currentPageIndex, page) << "the pages turned under the shop dialog";

  key(eng::keys::Escape);
  harness->StepSeconds(1.0);
  EXPECT_TRUE(shops().empty()) << "Escape left the shop dialog up";
  EXPECT_TRUE(map->gameObject()->activeSelf()) << "one Escape closed both the shop and the map";
  key(eng::keys::Escape);
  EXPECT_FALSE(map->gameObject()->activeSelf());
  EXPECT_TRUE(home->_homeContentObj->activeSelf());
  key(eng::keys::Escape);  // nothing left to close
  EXPECT_TRUE(home->_homeContentObj->activeSelf());

  // The very first play: Escape on the theme choice keeps the stored theme and plays on.
  ASSERT_FALSE(Data().selectedTheme);
  home->StartGame();
  harness->StepSeconds(1.0);
  ASSERT_TRUE(Find<ThemeDialog>());
  key(eng::keys::Escape);
  EXPECT_TRUE(WaitForLevel(1));
  EXPECT_EQ(Lives().HealthCount(), 4);
}

}  // namespace
}  // namespace tf::test
