/*
 * Runs the home screen: sliding pages with a tab bar, the top bar's shop and settings buttons, and
 * the ways into a level or the map. PageView and BottomBar keep each other in step: a tab click
 * selects the tab and calls PageTo, while the end of a drag picks the nearest page and reports it
 * to the bar. Home charges a life before it starts a level, may ask for a theme first, and
 * finishes in LoadLevel. Keyboard input is polled in Update and gives way to open dialogs.
 */
#include "game/home/home.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/keys.h"
#include "engine/core/scene.h"
#include "engine/layout/properties.h"
#include "engine/resources/resources.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/widgets.h"
#include "game/app/app.h"
#include "game/board/level_context.h"
#include "game/board/level_manager.h"
#include "game/core/ldebug.h"
#include "game/core/transform_extension.h"
#include "game/home/arrival_checks.h"
#include "game/level_ui/level_ui_events.h"
#include "game/level_ui/setting_menu.h"
#include "game/meta/health_system.h"
#include "game/persistence/game_data_manager.h"
#include "game/persistence/player_data_storage.h"
#include "game/shop/shop_dialog.h"
#include "game/toolkit/audio/audio_player.h"
#include "game/toolkit/dialog/dialog_manager.h"
#include "game/toolkit/dialog/floating_window.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/toolkit/transition/fly_transition.h"

namespace tf::home {

using eng::Object;

namespace {

// Null when there is no data manager, so callers check before use.
GameData* Data() {
  GameDataManager* g = GameDataManager::Instance();
  return g ? &g->gameData : nullptr;
}

void Notice(const std::string& tag) {
  // Without a floating window the notice is simply dropped.
  if (FloatingWindow* w = FloatingWindow::Instance()) w->Show(LocalizationManager::GetTextByTag(tag));
}

}  // namespace

// ---------------------------------------------------------------- PageView

int PageView::NearestPage(const std::vector<float>& positions, float position) {
  // An empty list gives -1. The strict comparison lets the lower index win a tie: with pages at 0,
  // 0.5 and 1, position 0.25 gives page 0 and 0.3 gives page 1.
  int best = -1;
  float bestDistance = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    float d = std::fabs(positions[i] - position);
    if (best < 0 || d < bestDistance) {
      best = (int)i;
      bestDistance = d;
    }
  }
  return best;
}

void PageView::RefreshPositions() {
  if (!rect || !rect->content) return;
  auto* view = rect->viewport ? rect->viewport.get() : rect->GetComponent<eng::ui::RectTransform>();
  if (!view) return;
  const float viewW = view->rect().width, contentW = rect->content->rect().width;
  // This runs every frame, so the work below is done only when a width has changed. Adding or
  // removing a page is noticed through the content's width, not through the number of children.
  if (viewW == viewWidth_ && contentW == contentWidth_) return;
  viewWidth_ = viewW;
  contentWidth_ = contentW;
  posList.clear();
  const int pages = (int)rect->content->gameObject()->children().size();
  const float travel = contentW - viewW;
  // Scroll positions run from 0 to 1 over the distance the content can travel, not over its width.
  // Three pages in a view of 1000 make content of 3000 and travel of 2000, so the pages sit at 0,
  // 0.5 and 1. Content that fits the view has no travel, and dividing by it is avoided by putting
  // each page at 0.
  for (int i = 0; i < pages; ++i) posList.push_back(travel > 0 ? viewW * (float)i / travel : 0.f);
  // The chosen page may have a new position after a resize; without this the view would go on
  // approaching the old one.
  if (curIndex >= 0 && curIndex < pages) targethorizontal = posList[curIndex];
  ShowFirstPageAtOnce();
}

void PageView::ShowFirstPageAtOnce() {
  // The first page chosen once the pages are laid out is shown at once rather than glided to
  // (the tab bar chooses it after the first layout, so either may come first).
  if (laidOut_ || isDrag || !rect || contentWidth_ <= viewWidth_) return;
  // Set once and never cleared here, so later page changes glide in Update instead of jumping.
  laidOut_ = true;
  rect->SetHorizontalNormalizedPosition(targethorizontal);
}

void PageView::Awake() {
  // The tab bar lives in a file of its own; this is its page slider.
  if (bottomBar && !bottomBar->SlideContent) bottomBar->SlideContent = this;
}

void PageView::Start() {
  if (!rect) rect = GetComponent<eng::ui::ScrollRect>();
  // Layout is brought up to date first, because RefreshPositions works from the widths it
  // produces.
  if (eng::ui::Canvas* c = rect ? rect->GetComponent<eng::ui::RectTransform>()->canvas() : nullptr) c->UpdateLayout();
  RefreshPositions();
}

void PageView::OnEnable() {
  if (!rect) rect = GetComponent<eng::ui::ScrollRect>();
  if (!rect) return;
  // The ids are kept so that OnDisable can take exactly these two handlers off again; otherwise
  // each enabling would add another pair.
  beginId_ = rect->onBeginDrag.Add(this, [this](const eng::ui::PointerEventData&) { OnBeginDrag(); });
  endId_ = rect->onEndDrag.Add(this, [this](const eng::ui::PointerEventData&) { OnEndDrag(); });
}

void PageView::OnDisable() {
  if (!rect) return;
  rect->onBeginDrag.Remove(beginId_);
  rect->onEndDrag.Remove(endId_);
}

void PageView::Update() {
  // A window resized since: the pages' positions follow.
  RefreshPositions();
  if (!isDrag && rect) {
    startTime += eng::GameTime().deltaTime;
    // The fraction grows with the time since the page was chosen and applies to the distance still
    // left, so the approach speeds up and then lands exactly. With speed 2, t is 0.2 after 0.1 s
    // and reaches 1 after 0.5 s; from then on the view is held on the target each frame.
    const float t = std::min(1.f, startTime * speed);
    rect->SetHorizontalNormalizedPosition(eng::Lerp(rect->horizontalNormalizedPosition(), targethorizontal, t));
  }
  ShowPagesInView();
}

void PageView::ShowPagesInView() {
  if (!rect || !rect->content || posList.size() < 2) return;
  const float step = posList[1] - posList[0];
  // With no distance between pages none can be out of view, so their active states are left alone.
  if (step <= 0) return;
  // A page out of view costs every frame (layout, drawing, its timers): it sleeps until it
  // comes into view again.
  const float at = rect->horizontalNormalizedPosition();
  // A page shows while the view is less than one step from it. With pages at 0, 0.5 and 1,
  // position 0.3 keeps pages 0 and 1 up and page 2 asleep. The factor just under 1 puts both
  // neighbours to sleep when the view rests on a page, even if rounding makes their distance
  // slightly less than a step.
  const auto& pages = rect->content->gameObject()->children();
  for (size_t i = 0; i < pages.size() && i < posList.size(); ++i) {
    // The chosen page stays up even before the view has got there.
    const bool inView = (int)i == curIndex || std::fabs(at - posList[i]) < step * 0.999f;
    if (pages[i]->activeSelf() != inView) pages[i]->SetActive(inView);
  }
}

void PageView::OnBeginDrag() { isDrag = true; }

void PageView::OnEndDrag() {
  if (!rect) return;
  RefreshPositions();
  int index = NearestPage(posList, rect->horizontalNormalizedPosition());
  if (index < 0) return;
  curIndex = index;
  targethorizontal = posList[index];
  // Update's fraction must start from zero again: time left over from the last glide could already
  // put it at 1, and the page would jump.
  startTime = 0;
  isDrag = false;
  // The drag's own glide would fight the approach.
  rect->StopMovement();
  if (bottomBar) bottomBar->OnPageChange(index);
}

void PageView::PageTo(int index) {
  // Brings the positions up to date before the index is checked against them; until the pages have
  // been measured the list may be empty and the request is ignored.
  RefreshPositions();
  if (index < 0 || index >= (int)posList.size()) return;
  curIndex = index;
  targethorizontal = posList[index];
  startTime = 0;
  isDrag = false;
  if (rect) rect->StopMovement();
  ShowFirstPageAtOnce();
}

void PageView::Describe(eng::ClassBuilder<PageView>& b) {
  b.Field("bottomBar", &PageView::bottomBar).Field("rect", &PageView::rect).Field("speed", &PageView::speed);
}

// ---------------------------------------------------------------- BottomBar

void BottomBar::Start() {
  restY_.clear();
  for (size_t i = 0; i < buttons.size(); ++i) {
    eng::ui::Button* b = buttons[i];
    auto* rt = b ? b->GetComponent<eng::ui::RectTransform>() : nullptr;
    // One entry per button, even for a missing one, so restY_ and buttons share their indexes. It
    // has to be read before the first tab is raised, or the raised height would be taken for the
    // resting one.
    restY_.push_back(rt ? rt->anchoredPosition.y : 0);
    if (b) b->onClick.Add(this, [this, i] { ClickButton((int)i); });
  }
  started_ = true;
  // No tab counts as lit yet, so the next call only raises the starting tab and lowers none.
  // ClickButton would not do here: it ignores a click on the page that is already current.
  previous_ = -1;
  SetButtonActive(currentPageIndex);
  // The pages start where the selected tab is.
  if (SlideContent) SlideContent->PageTo(currentPageIndex);
}

void BottomBar::OnEnable() {
  // The shop dialog's coin item leads to the shop page (page 0).
  HomeShopPage::Register(this, [this] { ClickButton(0); });
}

void BottomBar::OnDisable() { HomeShopPage::Unregister(this); }

void BottomBar::Update() {
  // Desktop habit: the arrow keys turn the pages, unless a dialog has the screen.
  auto& in = eng::Engine::Get().input();
  int step = in.GetKeyDown(eng::keys::Left) ? -1 : in.GetKeyDown(eng::keys::Right) ? 1 : 0;
  if (!step) return;
  if (DialogManager::IsInited() && DialogManager::Instance()->HaveActiveDialog()) return;
  if (auto* home = gameObject()->GetComponentInParent<Home>(); home && home->TopDialog()) return;
  // At either end the clamp returns the current page, which ClickButton ignores. With no pages at
  // all it returns 0, which fails ClickButton's range check.
  ClickButton(std::clamp(currentPageIndex + step, 0, std::max(0, pageCount() - 1)));
}

void BottomBar::Tab(int index, bool active) {
  // The index is not checked against buttons here; SetButtonActive does that before calling. The
  // sprite lists may be shorter than the buttons, and a tab without a picture keeps the one it
  // has.
  eng::ui::Button* b = buttons[index];
  if (!b) return;
  auto* img = b->GetComponent<eng::ui::Image>();
  const auto& pics = active ? activeImages : normalImages;
  if (img && index < (int)pics.size() && pics[index]) img->SetSprite(pics[index]);
  Object* o = b->gameObject();
  const float s = active ? kActiveScale : 1.f;
  // Tweens still running from an earlier switch are stopped first, or they would pull the same
  // button towards its old state.
  eng::KillTarget(o);
  eng::DoScale(o, eng::Vec3{s, s, 0}, kTabTweenTime);
  auto* rt = o->GetComponent<eng::ui::RectTransform>();
  if (!rt || index >= (int)restY_.size()) return;
  // The goal is measured from the recorded rest height, so quick switching cannot add one rise on
  // top of another, while the tween itself starts from wherever the button is now.
  const float rest = restY_[index], to = rest + (active ? kActiveRise : 0.f);
  // The tween outlives this call, so it holds a handle and checks it on each step in case the
  // transform has gone.
  eng::Handle<eng::ui::RectTransform> h(rt);
  eng::DoValue(o, rt->anchoredPosition.y, to, kTabTweenTime, [h](float y) {
    if (h) h->anchoredPosition.y = y;
  });
}

void BottomBar::SetButtonActive(int index) {
  if (index < 0 || index >= pageCount()) return;
  // Just the tab last lit is lowered, which is why previous_ has to follow each change. This
  // method changes tabs only; moving the pages is left to ClickButton.
  if (previous_ >= 0 && previous_ < pageCount() && previous_ != index) Tab(previous_, false);
  currentPageIndex = index;
  previous_ = index;
  Tab(index, true);
}

void BottomBar::ClickButton(int index) {
  if (index == currentPageIndex || index < 0 || index >= pageCount()) return;
  SetButtonActive(index);
  if (SlideContent) SlideContent->PageTo(index);
}

void BottomBar::Describe(eng::ClassBuilder<BottomBar>& b) {
  b.Field("SlideContent", &BottomBar::SlideContent)
      .Field("buttons", &BottomBar::buttons)
      .Field("activeImages", &BottomBar::activeImages)
      .Field("normalImages", &BottomBar::normalImages)
      .Field("currentPageIndex", &BottomBar::currentPageIndex);
}

// ---------------------------------------------------------------- TopBar

void TopBar::ShowSetting() {
  // Stand-in until the settings dialog issue: the settings dialog does not exist yet.
  Notice("settings_not_open");
}

void TopBar::ShowShopDialog(int itemIndex) {
  ShopItemWrap wrap;
  // The index is the item type's own number. Health is offered singly, any other type in a count
  // of 30.
  wrap.shopItemType = (ShopItemType)itemIndex;
  wrap.count = wrap.shopItemType == ShopItemType::Health ? 1 : 30;
  // The dialog is opened beside the bar rather than inside it, unless the bar has no parent.
  Object* parent = gameObject()->parent() ? gameObject()->parent() : gameObject();
  if (ShopDialog* d = OpenShopDialog(parent, wrap, false, shopDialog)) {
    d->gameObject()->localScale = {1, 1, 1};
    d->gameObject()->localPosition = {0, 0, 0};
  }
}

void TopBar::Describe(eng::ClassBuilder<TopBar>& b) {
  b.Field("shopDialog", &TopBar::shopDialog)
      .Handler("ShowSetting", &TopBar::ShowSetting)
      .Handler("ShowCoinShop", &TopBar::ShowCoinShop)
      .Handler("ShowHealthShop", &TopBar::ShowHealthShop);
}

// ---------------------------------------------------------------- Home

void Home::Start() {
  RefreshLevelInfo();
  // The check-in, once the tutorials are behind the player and nothing else is up.
  bool dialogUp = DialogManager::IsInited() && DialogManager::Instance()->HaveActiveDialog();
  if (CheckinStandIn::NeedShowToday() && UIGuideStandIn::IsPlayed(GuidePosition::PassLevelOne) &&
      UIGuideStandIn::IsPlayed(GuidePosition::FirstEnterGame) && !dialogUp)
    eng::Delay(this, kCheckinDelay, [] { CheckinStandIn::ShowDialog(); });
  // Without an App the level counts as 1, which selects the FirstEnterGame position below.
  const int maxLevel = App::HasInstance() ? App::Instance().Model.CurrentMaxLevel() : 1;
  UIGuideStandIn::TryAndShow(maxLevel == 2 ? GuidePosition::PassLevelOne : GuidePosition::FirstEnterGame);
  if (AudioPlayer::IsInited()) AudioPlayer::PlayHomeSceneBGM();
}

void Home::OnEnable() {
  bus_.Subscribe(this, {{events::kPlayGame, &Home::OnPlayGame}});
  if (LocalizationManager* m = LocalizationManager::IsInited() ? LocalizationManager::Instance() : nullptr)
    languageListener_ = m->Model().OnLanguageChangedEvent.Add(this, [this](const std::string&) { RefreshLevelInfo(); });
}

void Home::OnDisable() {
  bus_.Unsubscribe();
  // A manager that is absent or shutting down is left alone, but the id is cleared either way so
  // that the next OnEnable starts afresh.
  if (languageListener_ && LocalizationManager::IsInited() && !LocalizationManager::IsQuiting())
    LocalizationManager::Instance()->Model().OnLanguageChangedEvent.Remove(languageListener_);
  languageListener_ = 0;
}

level::Dialog* Home::TopDialog() const {
  const auto& kids = gameObject()->children();
  // Children are searched from last to first, so with several dialogs open the latest sibling
  // wins. Only direct children of this object are looked at.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Object* c = it->get();
    if (c->IsDestroying() || !c->activeInHierarchy()) continue;
    // A dialog already closing is passed over, so a second Escape reaches the one beneath it
    // instead of closing the same one twice.
    if (auto* d = c->GetComponent<level::Dialog>(); d && !d->closing()) return d;
  }
  return nullptr;
}

void Home::Back() {
  // Desktop habit: Escape closes the dialog on top, else the map, as its back button.
  if (level::Dialog* d = TopDialog()) {
    // Theme and shop dialogs are closed through methods of their own; for any other dialog Close()
    // yields a sequence that has to be started.
    if (auto* t = dynamic_cast<ThemeDialog*>(d)) return t->CloseDialog();
    if (auto* s = dynamic_cast<ShopDialog*>(d)) return s->CloseShop();
    eng::StartSeq(this, d->Close());
    return;
  }
  if (_map && _map->gameObject()->activeSelf()) HideMap();
}

void Home::Update() {
  const eng::Input& in = eng::Engine::Get().input();
  if (in.GetKeyDown(eng::keys::Escape)) Back();
  // Enter (or Space) is the theme dialog's OK, as in a level. Nothing else here answers it:
  // the other ways on spend a life or coins.
  if (in.GetKeyDown(eng::keys::Return) || in.GetKeyDown(eng::keys::Space) || in.GetKeyDown(eng::keys::KeypadEnter))
    if (auto* t = dynamic_cast<ThemeDialog*>(TopDialog())) t->CloseDialog();
}

void Home::RefreshLevelInfo() {
  const int n = NextLevelToPlay();
  if (_textLevelTitle) _textLevelTitle->SetText(LocalizationManager::GetTextByTag("level_x", n));
  const auto& chapters = MapConfig::Instance().AllMapConfigItems;
  // The first chapter holding the level wins, and its index plus one is the number shown. If none
  // holds it, the chapter and star texts stay as they were.
  for (size_t i = 0; i < chapters.size(); ++i) {
    const MapConfigItem& c = chapters[i];
    if (!c.Contains(n)) continue;
    if (_textChapter) _textChapter->SetText(LocalizationManager::GetTextByTag("chapter_x", (int)i + 1));
    if (_starCountText)
      _starCountText->SetText(std::to_string(MapConfig::CollectedStars(c)) + "/" + std::to_string(c.MaxStars()));
    break;
  }
}

bool Home::TakeLife() {
  // True means one life has already been spent. On false the health shop is opened where there is
  // a top bar, and the caller must not start the level.
  if (App::Instance().GetSystem<HealthSystem>().ConsumeHealth(1)) return true;
  if (_topBar) _topBar->ShowShopDialog((int)ShopItemType::Health);
  return false;
}

// Past the last level, or with its file damaged, the level scene says so and sends the player
// home: nothing to pay a life for.
bool Home::TakeLifeFor(int level) { return !LevelManager::CanPlay(level) || TakeLife(); }

void Home::LoadLevel(int level) {
  // The level is recorded before the scene change is asked for; without game data it still starts.
  if (GameData* d = Data()) d->currentLevelIndex = level;
  startedLevel_ = level;
  StartLevel(LevelChoice::Number(level));
}

void Home::StartGame() {
  // Read once and passed along, so the level paid for is the one started even when the theme
  // dialog comes in between.
  const int next = NextLevelToPlay();
  if (!TakeLifeFor(next)) return;
  GameData* d = Data();
  if (!d || d->selectedTheme) {
    LoadLevel(next);
    return;
  }
  // The very first level: the player picks the tiles and background first. The life is spent.
  Object* parent = gameObject()->scene() ? gameObject()->scene()->FindRoot(kMainCanvasName) : nullptr;
  if (!parent) parent = gameObject();
  eng::Resources* res = eng::TryRes();
  Object* o = res ? res->Instantiate(_startThemeDialog, parent) : nullptr;
  auto* dialog = o ? o->GetComponent<ThemeDialog>() : nullptr;
  if (!dialog) {
    LDebug::LogError("Home", "no theme dialog at " + _startThemeDialog + "; the level starts with the stored theme");
    // The life is already spent, so a missing dialog must not keep the player from the level.
    LoadLevel(next);
    return;
  }
  o->localScale = {1, 1, 1};
  // The level waits for the dialog to close. LoadLevel is called directly because going through
  // StartGame again would cost a second life.
  dialog->CloseCallback = [this, next] { LoadLevel(next); };
}

void Home::StartGameByLevel(int level) {
  if (!TakeLifeFor(level)) return;
  LoadLevel(level);
}

void Home::ShowMap() {
  // The transition may run the callback later, when this screen could be gone, so the callback
  // holds a handle instead of relying on this.
  eng::Handle<Home> self(this);
  auto show = [self] {
    if (!self) return;
    if (self->_map) self->_map->Show();
    if (self->_homeContentObj) self->_homeContentObj->SetActive(false);
  };
  if (FlyTransitionManager* f = FlyTransitionManager::IsInited() ? FlyTransitionManager::Instance() : nullptr)
    f->Transition(kMapTransition, show);
  else
    show();
}

void Home::HideMap() {
  // Unlike ShowMap this uses no transition, and the home content is switched on before the map is
  // told to hide.
  if (_homeContentObj) _homeContentObj->SetActive(true);
  if (_map) _map->Hide();
}

void Home::Describe(eng::ClassBuilder<Home>& b) {
  b.Field("_startThemeDialog", &Home::_startThemeDialog)
      .Field("_textChapter", &Home::_textChapter)
      .Field("_textLevelTitle", &Home::_textLevelTitle)
      .Field("_map", &Home::_map)
      .Field("_homeContentObj", &Home::_homeContentObj)
      .Field("_starCountText", &Home::_starCountText)
      .Field("_topBar", &Home::_topBar)
      .Handler("StartGame", &Home::StartGame)
      .Handler("ShowMap", &Home::ShowMap)
      .Handler("HideMap", &Home::HideMap);
}

void EmptyPage::Describe(eng::ClassBuilder<EmptyPage>& b) { b.Field("awaiting", &EmptyPage::awaiting); }

}  // namespace tf::home
