#pragma once
// The home screen: the next level with its chapter and stars, the play and map buttons, the
// top bar (settings, shop) and the tab bar over the horizontal pages.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/image.h"
#include "engine/tween/tween.h"
#include "game/core/event_manager.h"
#include "game/level_ui/shop_item_wrap.h"
#include "game/map/map.h"

namespace eng {
template <class C> class ClassBuilder;
}
namespace eng::ui {
class Button;
class Image;
class ScrollRect;
class Text;
struct PointerEventData;
}  // namespace eng::ui

namespace tf::level {
class Dialog;
}

namespace tf::home {

inline constexpr const char* kHomeSceneName = "HomeScene";
inline constexpr const char* kHomeLayout = "Home/HomeScene";
inline constexpr const char* kMainCanvasName = "MainCanvas";

class BottomBar;

// Drag paging over a horizontal scroll view: after a drag the view glides to the nearest page.
class PageView : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<PageView>& b);
  BottomBar* bottomBar = nullptr;
  eng::ui::ScrollRect* rect = nullptr;
  float targethorizontal = 0;
  std::vector<float> posList;
  bool isDrag = true;  // nothing moves until the first drag ends or a page is chosen
  float startTime = 0;
  int curIndex = 0;
  float speed = 4;

  void PageTo(int index);
  void OnBeginDrag();
  void OnEndDrag();
  // The page whose position is nearest `position` (the lower one on a tie); -1 without pages.
  static int NearestPage(const std::vector<float>& positions, float position);
  // Each page's normalized position from the view's and the content's widths.
  void RefreshPositions();
  // Pages wholly out of view are made inactive, and made active again as they come into view.
  void ShowPagesInView();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowFirstPageAtOnce();
  float viewWidth_ = -1, contentWidth_ = -1;
  bool laidOut_ = false;
  int beginId_ = 0, endId_ = 0;
};

// The tab bar under the pages: one button per page; the selected one is raised and larger.
class BottomBar : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<BottomBar>& b);
  static constexpr float kActiveScale = 1.27f;
  static constexpr float kActiveRise = 44;
  static constexpr float kTabTweenTime = 0.2f;
  // The pager that moves the pages and reports a page chosen by a drag.
  PageView* SlideContent = nullptr;
  std::vector<eng::ui::Button*> buttons;
  std::vector<eng::SpritePtr> activeImages, normalImages;
  int currentPageIndex = 2;

  void ClickButton(int index);
  void SetButtonActive(int index);
  // A page chosen by the pager (a drag): its tab is selected.
  void OnPageChange(int index) { SetButtonActive(index); }
  int pageCount() const { return (int)buttons.size(); }

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Tab(int index, bool active);
  std::vector<float> restY_;
  bool started_ = false;
  int previous_ = -1;
};

// The top bar: settings and the shop entries.
class TopBar : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<TopBar>& b);
  std::string shopDialog = "Dialogs/ShopDialog";  // the shop dialog's template
  void ShowSetting();
  void ShowShopDialog(int itemIndex);
  void ShowCoinShop() { ShowShopDialog((int)ShopItemType::Coin); }
  void ShowHealthShop() { ShowShopDialog((int)ShopItemType::Health); }
};

// The home screen's main component.
class Home : public MapLevelStarter {
 public:
  static void Describe(eng::ClassBuilder<Home>& b);
  std::string _startThemeDialog = "Dialogs/ThemeDialog";
  eng::ui::Text* _textChapter = nullptr;
  eng::ui::Text* _textLevelTitle = nullptr;
  Map* _map = nullptr;
  eng::Object* _homeContentObj = nullptr;
  eng::ui::Text* _starCountText = nullptr;
  TopBar* _topBar = nullptr;
  static constexpr float kMapTransition = 0.5f;
  static constexpr float kCheckinDelay = 0.5f;

  // Plays the next level: a life first, then (the first time) the theme choice.
  void StartGame();
  void StartGameByLevel(int level) override;
  void ShowMap();
  void HideMap();
  void RefreshLevelInfo();
  // The level the last start loaded (0 before any); tests read it.
  int startedLevel() const { return startedLevel_; }
  // The dialog on top of the home screen (shop, theme choice), or null.
  level::Dialog* TopDialog() const;
  // Escape: closes the dialog on top, else the map.
  void Back();

 protected:
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnPlayGame(EventParam) { StartGame(); }
  bool TakeLife();
  bool TakeLifeFor(int level);
  void LoadLevel(int level);
  EventSubscriptions bus_;
  int languageListener_ = 0;
  int startedLevel_ = 0;
};

// Pages whose content belongs to other work: the page is its layout, empty until then.
class EmptyPage : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<EmptyPage>& b);
  std::string awaiting;  // what fills it ("task panel", "cats", "ranking")
};

// Builds the home scene: camera and the "Home/HomeScene" layout under "MainCanvas".
void BuildHomeScene(eng::Scene& scene);

}  // namespace tf::home
