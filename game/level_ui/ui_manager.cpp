/*
 * Turns level events into dialogs created from templates under one container, whose child order
 * decides which dialog is on top. Event handlers open a dialog and fill it in, while keys and taps
 * are polled in Update and routed to the top dialog or to the running win. Several handlers first
 * look for an existing dialog, so a repeated event does not stack a second copy. A win passes
 * through two events: the first shows a banner and marks the win as running, the second ends that
 * state, restores normal time and opens the clear dialog.
 */
#include "game/level_ui/ui_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/keys.h"
#include "engine/layout/properties.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "game/board/board.h"
#include "game/board/level_manager.h"
#include "game/board/score.h"
#include "game/level_ui/add_item_tips.h"
#include "game/level_ui/game_bottom.h"
#include "game/level_ui/guide.h"
#include "game/level_ui/level_dialog.h"
#include "game/level_ui/level_services.h"
#include "game/level_ui/setting_menu.h"
#include "game/persistence/game_data_manager.h"
#include "game/toolkit/audio/audio_player.h"
#include "game/toolkit/dialog/floating_window.h"
#include "game/toolkit/localization/localization_manager.h"

namespace tf {

using eng::Object;
using eng::Seq;

// ---------------------------------------------------------------- ThemeConfig

ThemeConfig ThemeConfig::Load() {
  // Stays at the built-in defaults and is returned when there is no resource service, no asset, or
  // a list that cannot be read.
  ThemeConfig c;
  eng::Resources* res = eng::TryRes();
  auto json = res ? res->LoadJson("Configs/ThemeConfig") : nullptr;
  if (!json) return c;
  try {
    // Both lists go into a second object, so an unreadable background list cannot leave only the
    // face list replaced. A key that is absent keeps its default list.
    ThemeConfig read;
    if (json->contains("face_unlock_levels")) read.face_unlock_levels = json->at("face_unlock_levels").get<std::vector<int>>();
    if (json->contains("bg_unlock_levels")) read.bg_unlock_levels = json->at("bg_unlock_levels").get<std::vector<int>>();
    return read;
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Configs/ThemeConfig could not be read (") + e.what() + "); using the defaults");
    return c;
  }
}

bool ThemeConfig::FaceUnlocked(int theme, int highest) const {
  // Themes count from 1, the list from 0. With the default levels 1, 10, 20, theme 2 reads entry 1
  // and opens at highest 10; themes 0 and 4 fail the range test before the list is indexed.
  return theme >= 1 && theme <= (int)face_unlock_levels.size() && highest >= face_unlock_levels[theme - 1];
}
bool ThemeConfig::BgUnlocked(int theme, int highest) const {
  // With the defaults, theme 4 reads entry 3, so it is locked at highest 24 and open at 25.
  return theme >= 1 && theme <= (int)bg_unlock_levels.size() && highest >= bg_unlock_levels[theme - 1];
}

// ---------------------------------------------------------------- UIManager

UIManager* UIManager::Find() { return Object::FindObjectOfType<UIManager>(); }

// A container that is already assigned wins, then a child of that name, then a new one, so opening
// a dialog has a parent to work with.
void UIManager::Awake() {
  if (!container) container = object()->Find("Container");
  if (!container) container = Object::Create("Container", object());
}

void UIManager::Start() {
  themeConfig = ThemeConfig::Load();
  if (AudioPlayer::IsInited()) AudioPlayer::PlayInGameBGM();
}

void UIManager::OnEnable() {
  // Enabling a second time must not register the handlers twice. They are removed in OnDestroy,
  // not on disable, so a disabled manager still receives events.
  if (subscribed_) return;
  subscribed_ = true;
  EventManager::On(events::kLevelLoaded, this, &UIManager::OnLevelLoaded);
  EventManager::On(events::kGameReadyPlay, this, &UIManager::OnGameReadyPlay);
  EventManager::On(events::kLevelClear, this, &UIManager::OnLevelClear);
  EventManager::On(events::kWinDialog, this, &UIManager::OnWinDialog);
  EventManager::On(events::kLevelFailed, this, &UIManager::OnLevelFailed);
  EventManager::On(events::kSettingMenu, this, &UIManager::OnSettingMenu);
  EventManager::On(events::kBuyBooster, this, &UIManager::OnBuyBooster);
  EventManager::On(events::kBuyHealth, this, &UIManager::OnBuyHealth);
  EventManager::On(events::kAddShopItem, this, &UIManager::OnAddShopItem);
  EventManager::On(events::kShowThemeDialog, this, &UIManager::OnShowThemeDialog);
  if (auto* lm = Object::FindObjectOfType<LevelManager>()) {
    // Remembered so that OnDestroy unhooks from the same manager, through a handle that can be
    // tested in case that manager is gone first.
    levelManager_ = lm;
    lm->levelUnavailable.Add(this, [this](int n) { OnLevelUnavailable(n); });
  }
}

void UIManager::OnDestroy() {
  EventManager::Off(events::kLevelLoaded, this, &UIManager::OnLevelLoaded);
  EventManager::Off(events::kGameReadyPlay, this, &UIManager::OnGameReadyPlay);
  EventManager::Off(events::kLevelClear, this, &UIManager::OnLevelClear);
  EventManager::Off(events::kWinDialog, this, &UIManager::OnWinDialog);
  EventManager::Off(events::kLevelFailed, this, &UIManager::OnLevelFailed);
  EventManager::Off(events::kSettingMenu, this, &UIManager::OnSettingMenu);
  EventManager::Off(events::kBuyBooster, this, &UIManager::OnBuyBooster);
  EventManager::Off(events::kBuyHealth, this, &UIManager::OnBuyHealth);
  EventManager::Off(events::kAddShopItem, this, &UIManager::OnAddShopItem);
  EventManager::Off(events::kShowThemeDialog, this, &UIManager::OnShowThemeDialog);
  if (levelManager_) levelManager_->levelUnavailable.RemoveOwner(this);
  // The time scale belongs to the engine and outlives this component. If the scene goes while a
  // win is being hurried, the faster time would otherwise carry on after it.
  Hurry(false);
}

Object* UIManager::Open(const std::string& path) {
  eng::Resources* res = eng::TryRes();
  // A missing resource service and a missing template end in the same logged null, so callers need
  // to test only the returned pointer.
  Object* o = res ? res->Instantiate(path, container) : nullptr;
  if (!o) {
    eng::Log::Error("UIManager: no dialog template at \"" + path + "\"");
    return nullptr;
  }
  o->SetParent(container, false);
  o->localScale = {1, 1, 1};
  o->localPosition = {0, 0, 0};
  return o;
}

Object* UIManager::TopDialog() const {
  if (!container) return nullptr;
  auto& kids = container->children();
  // Later children count as higher, so the search runs from the back.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Object* o = it->get();
    if (o->IsDestroying() || !o->activeSelf()) continue;
    // Passing over a closing dialog lets a second press act on the one beneath instead of closing
    // the same one twice.
    if (auto* d = o->GetComponent<level::Dialog>(); d && d->closing()) continue;
    // The win banner shares the container but takes no input; with only the banner up the result
    // is null.
    if (o == win.get()) continue;
    // A "+ N" notice floats over the dialogs but is not one: back and Enter go past it.
    if (o->GetComponent<AddItemTips>()) continue;
    return o;
  }
  return nullptr;
}

void UIManager::OnLevelLoaded(EventParam) {
  auto* lm = Object::FindObjectOfType<LevelManager>();
  // Kept for OnGameReadyPlay, which takes the guide pages from it. It is null when there is no
  // level manager.
  level = lm ? lm->currentLevel : nullptr;
  const int n = level::CurrentLevelNumber();
  if (levelIndexLabel)
    levelIndexLabel->SetText(LocalizationManager::GetTextByTag("level_x_minus", level::LevelTitle(n, level.get())));
  Object* o = Open(readyDialog);
  if (auto* d = o ? o->GetComponent<level::ReadyDialog>() : nullptr) {
    d->SetGameInfo(n, level);
    return;
  }
  // Without its ready dialog (a damaged template) the level would wait for a play button that
  // is not there: it starts by itself, once everything has heard the level is loaded.
  eng::Log::Error("UIManager: the level starts without its ready dialog");
  eng::Delay(this, 0.f, [n] {
    EventManager::Emit(events::kStartGame);
    level_services::BeginStage(n);
  });
}

void UIManager::OnGameReadyPlay(EventParam) {
  // The guide has precedence over the new theme notice. If its template cannot be made or has no
  // Guide component, control falls through to the theme check, so the player is not left without
  // either.
  if (level && !level->guideContents.empty()) {
    if (Object* o = Open(guide))
      if (auto* g = o->GetComponent<Guide>()) {
        g->board = board;
        g->MainCamera = MainCamera;
        g->UICamera = UICamaer;
        g->SetContent(level->guideContents);
        return;
      }
  }
  CheckNewTheme();
}

void UIManager::CheckNewTheme() {
  GameDataManager* g = GameDataManager::Instance();
  if (!g) return;
  const int n = level::CurrentLevelNumber();
  // Offers a theme only on the exact level that unlocks it, and only if it is not in use already.
  // With the defaults, level 10 matches entry 1 and offers face theme 2. Faces are checked first,
  // and each match returns, so a level that unlocks both kinds announces just the face.
  for (size_t i = 0; i < themeConfig.face_unlock_levels.size(); ++i)
    if (n == themeConfig.face_unlock_levels[i] && g->gameData.themeIndex != (int)i + 1) {
      if (Object* o = Open(newThemeDialog))
        if (auto* d = o->GetComponent<NewThemeDialog>()) d->SetContent((int)i + 1, true);
      return;
    }
  // Reached only when no face theme was offered; by default level 5 matches entry 1 and offers
  // background theme 2.
  for (size_t j = 0; j < themeConfig.bg_unlock_levels.size(); ++j)
    if (n == themeConfig.bg_unlock_levels[j] && g->gameData.themeBGIndex != (int)j + 1) {
      if (Object* o = Open(newThemeDialog))
        if (auto* d = o->GetComponent<NewThemeDialog>()) d->SetContent((int)j + 1, false);
      return;
    }
}

void UIManager::OnLevelClear(EventParam) {
  // From here until the win dialog event, a tap or key in Update may speed up time.
  winRunning_ = true;
  eng::StartSeq(this, ShowWinBanner());
}

Seq<> UIManager::ShowWinBanner() {
  Object* b = Open(winDialog);
  if (!b) co_return;
  // The banner can be destroyed while the sequence waits, so it is held by a handle and tested
  // again before each later use.
  eng::Handle<Object> banner(b);
  // Lets TopDialog recognise the banner and skip it.
  win = banner;
  // Open has just put the banner at the origin, so the starting place has to be set afterwards. It
  // travels from -1000 to 0, rests for a second, then leaves towards 1000.
  b->localPosition = {0, -1000, 1};
  co_await eng::DoLocalMoveY(b, 0, 1.f).SetEase(eng::Ease::OutBack);
  co_await eng::WaitMs(1000);
  if (!banner) co_return;
  co_await eng::DoLocalMoveY(banner.get(), 1000, 1.f).SetEase(eng::Ease::InBack);
  if (banner) Object::Destroy(banner.get());
}

void UIManager::OnWinDialog(EventParam p) {
  // The win state and the time scale are reset before any early return, so a repeated event or a
  // missing template cannot leave the game running fast.
  winRunning_ = false;
  Hurry(false);
  if (FindDialog<level::LevelClearDialog>()) return;
  Object* o = Open(levelClearDialog);
  auto* d = o ? o->GetComponent<level::LevelClearDialog>() : nullptr;
  if (!d) return;
  d->levelIndex = level::CurrentLevelNumber();
  // The score is optional: without it the dialog still opens, with its level number set.
  if (const Score* s = p.As<Score>()) d->ShowScore(*s);
}

void UIManager::OnLevelFailed(EventParam p) {
  const FailedWrap* w = p.As<FailedWrap>();
  // The payload says which failure dialog to open, so an event without one opens nothing.
  if (!w) return;
  if (w->failedType == FailedWrap::kStepOut) Open(stepOutDialog);
  else if (w->failedType == FailedWrap::kFullStack) Open(failedDialog);
}

void UIManager::OnSettingMenu(EventParam) {
  // SettingMenu is not a level::Dialog, but the lookup works on any component type.
  if (FindDialog<SettingMenu>()) return;
  Open(settingMenu);
}

void UIManager::OpenShop(int itemType, int boosterType) {
  // Recorded before the checks below, so it tells the latest request even when no shop opens. The
  // count is always 1.
  lastShopRequest = {(ShopItemType)itemType, (BoostType)boosterType, 1};
  if (container)
    for (auto& c : container->children())
      if (c->name() == "ShopDialog" && !c->IsDestroying()) return;  // one at a time
  // The opener is shared by all managers and may be unset; the request then ends with a log entry.
  if (!shopOpener) {
    eng::Log::Error("UIManager: this level has no shop; nothing sold");
    return;
  }
  shopOpener(container, lastShopRequest, shopDialog);
}

void UIManager::OnBuyBooster(EventParam p) {
  const ShopItemWrap* w = p.As<ShopItemWrap>();
  // An event without an item still opens the shop, with booster type 0.
  OpenShop((int)ShopItemType::Booster, w ? (int)w->boosterType : 0);
}

void UIManager::OnBuyHealth(EventParam) { OpenShop((int)ShopItemType::Health, 0); }

void UIManager::OnAddShopItem(EventParam p) {
  const ShopItemWrap* w = p.As<ShopItemWrap>();
  if (!w) return;
  // The notice opens in the same container as the dialogs, which is why TopDialog has to pass it
  // over.
  if (Object* o = Open(addItemTips))
    if (auto* t = o->GetComponent<AddItemTips>()) t->SetContent(*w);
}

void UIManager::OnShowThemeDialog(EventParam) {
  if (FindDialog<ThemeDialog>()) return;
  Open(themeDialog);
}

void UIManager::OnLevelUnavailable(int index) {
  // A dialog already up keeps the level number it was given first.
  if (FindDialog<level::MoreLevelsDialog>()) return;
  if (Object* o = Open(moreLevelsDialog))
    if (auto* d = o->GetComponent<level::MoreLevelsDialog>()) d->SetLevel(index);
}

void UIManager::OnBack() {
  Object* top = TopDialog();
  // With nothing on top, back has two steps: the first press cancels an armed booster and stops
  // there, and only a press with none armed asks for the menu.
  if (!top) {
    // An armed booster is taken back first, as a second tap on it would.
    if (auto* bar = Object::FindObjectOfType<GameBottom>(); bar && bar->CancelBooster()) return;
    EventManager::Emit(events::kSettingMenu);
    return;
  }
  // A dialog that decides the attempt (ready, clear, failed, out of steps, no more levels)
  // has no plain "close": back takes its way out that costs nothing.
  if (auto* m = top->GetComponent<SettingMenu>()) return m->Close();
  // The theme dialogs are level dialogs too, so they must be tested before the general close at
  // the end, or their own ways of closing would be bypassed.
  if (auto* t = top->GetComponent<ThemeDialog>()) return t->CloseDialog();
  if (auto* n = top->GetComponent<NewThemeDialog>()) return n->Hide();
  if (auto* r = top->GetComponent<level::ReadyDialog>()) return r->StartGame();
  // These leave the dialog up and return, so that back cannot reach the general close and dismiss
  // a decision the player still has to make.
  if (top->GetComponent<level::LevelClearDialog>() || top->GetComponent<level::LevelFailedDialog>() ||
      top->GetComponent<level::LevelStepOutDialog>() || top->GetComponent<level::MoreLevelsDialog>())
    return;
  // Closing is a sequence and has to be started to run; an object without a level dialog has no
  // such sequence and is removed at once.
  if (auto* d = top->GetComponent<level::Dialog>()) eng::StartSeq(this, d->Close());
  else Object::Destroy(top);
}

void UIManager::Hurry(bool on) {
  // Only a real change touches the time scale. Turning hurry off when it was never on leaves alone
  // a scale that other code may have set.
  if (on == hurrying_) return;
  hurrying_ = on;
  if (eng::Engine* e = eng::Engine::TryGet()) e->time().timeScale = on ? kHurryTimeScale : 1.f;
}

void UIManager::Update() {
  auto& in = eng::Engine::Get().input();
  // Back is handled before the other keys, so TopDialog below already sees its effect in the same
  // frame.
  if (in.GetKeyDown(eng::keys::Escape)) OnBack();
  // Enter (or Space, or the pad's A) presses the top dialog's free way on: play on the ready
  // dialog; claim, then the next level, after a win; OK on the themes; "use it" on a new theme;
  // resume on the menu. It never spends coins or a life the player did not choose to (the
  // failed dialogs ask).
  if (in.GetKeyDown(eng::keys::Return) || in.GetKeyDown(eng::keys::Space) || in.GetKeyDown(eng::keys::KeypadEnter))
    if (Object* top = TopDialog()) {
      if (auto* r = top->GetComponent<level::ReadyDialog>()) r->StartGame();
      if (auto* c = top->GetComponent<level::LevelClearDialog>()) {
        // One press does one step: it claims while the reward is not taken, and only a later press
        // moves to the next level. Each step also needs its button or content to be visible, so
        // the key cannot get ahead of what is on screen.
        if (!c->rewardTaken()) {
          if (c->claimButton && c->claimButton->gameObject()->activeInHierarchy()) c->ClaimReward();
        } else if (c->playNextContent && c->playNextContent->activeInHierarchy()) {
          c->NextLevel();
        }
      }
      if (auto* t = top->GetComponent<ThemeDialog>()) t->CloseDialog();
      if (auto* n = top->GetComponent<NewThemeDialog>()) n->SwitchTheme();
      if (auto* m = top->GetComponent<SettingMenu>()) m->Close();
      if (auto* more = top->GetComponent<level::MoreLevelsDialog>()) more->ReturnHome();
      // On the tutorial the key taps the page's target, or turns a page that has none.
      if (auto* g = top->GetComponent<Guide>()) {
        // A page that waits for its target ignores the key until that target is shown.
        if (g->clickToSkip) g->GuideBGClick();
        else if (g->targetShown()) g->GuideButtonClick();
      }
    }
  // The win plays itself out; a tap (or any key that would play) hurries it along.
  if (winRunning_ && !hurrying_ &&
      (in.pointerDown() || in.GetKeyDown(eng::keys::Space) || in.GetKeyDown(eng::keys::Return)))
    Hurry(true);
}

void UIManager::Describe(eng::ClassBuilder<UIManager>& b) {
  // The template paths are registered fields, so a layout can replace the default dialogs. The
  // board and both cameras are not registered and have to be assigned in code before a guide is
  // opened, since OnGameReadyPlay hands them on.
  b.Field("levelIndexLabel", &UIManager::levelIndexLabel)
      .Field("container", &UIManager::container)
      .Field("levelClearDialog", &UIManager::levelClearDialog)
      .Field("failedDialog", &UIManager::failedDialog)
      .Field("stepOutDialog", &UIManager::stepOutDialog)
      .Field("readyDialog", &UIManager::readyDialog)
      .Field("settingMenu", &UIManager::settingMenu)
      .Field("winDialog", &UIManager::winDialog)
      .Field("shopDialog", &UIManager::shopDialog)
      .Field("addItemTips", &UIManager::addItemTips)
      .Field("guide", &UIManager::guide)
      .Field("themeDialog", &UIManager::themeDialog)
      .Field("newThemeDialog", &UIManager::newThemeDialog)
      .Field("moreLevelsDialog", &UIManager::moreLevelsDialog);
}

}  // namespace tf
