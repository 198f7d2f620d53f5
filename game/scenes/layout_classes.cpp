#include "game/scenes/layout_classes.h"

#include <unordered_map>
#include <vector>
#include <string>

#include "engine/layout/properties.h"
#include "engine/ui/text.h"
#include "game/core/type_name.h"
#include "game/board/score.h"
#include "game/home/home.h"
#include "game/map/map.h"
#include "game/level_ui/add_item_tips.h"
#include "game/level_ui/game_bottom.h"
#include "game/level_ui/goal.h"
#include "game/level_ui/guide.h"
#include "game/level_ui/level_dialog.h"
#include "game/level_ui/setting_menu.h"
#include "game/level_ui/ui_effect_manager.h"
#include "game/level_ui/ui_manager.h"
#include "game/meta/currency_text_bar.h"
#include "game/meta/reward_effect.h"
#include "game/meta/reward_item.h"
#include "game/meta/reward_system.h"
#include "game/toolkit/dialog/dialog.h"
#include "game/toolkit/dialog/yes_no_dialog.h"
#include "game/toolkit/localization/localization_config.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/toolkit/localization/localization_model.h"
#include "game/toolkit/localization/localized_text.h"
#include "game/toolkit/number/int_number_displayer.h"
#include "game/toolkit/number/progress_bar.h"
#include "game/shop/shop_ad_entry.h"
#include "game/shop/shop_dialog.h"
#include "game/toolkit/scroll/assitance_scroll_rect.h"
#include "game/toolkit/scroll/content_slide_regulator.h"
#include "game/toolkit/scroll/recycle_view.h"
#include "game/toolkit/scroll/say_child_scroll_rect.h"
#include "game/toolkit/scroll/scroll_view_entry_mover.h"
#include "game/toolkit/toggle/toggle_button.h"
#include "game/toolkit/transition/fly_transition.h"

namespace tf {

namespace {

// A tag a layout names must be in every language the game offers.
bool EveryLanguageHasTag(const std::string& tag) {
  static std::vector<std::unordered_map<std::string, std::string>> tables;
  if (tables.empty()) {
    for (const auto& l : LocalizationConfig::Instance().LanguageList) {
      bool found = false;
      auto table = LocalizationModel::ReadLanguageFile(l.LangaugeCode, found).texts;
      if (found) tables.push_back(std::move(table));
    }
    if (tables.empty()) return true;  // no language files here: nothing to hold the tag against
  }
  for (const auto& t : tables)
    if (!t.count(tag)) return false;
  return true;
}

void ApplyTag(eng::Component& c, const std::string& tag, bool live) {
  auto& text = static_cast<eng::ui::Text&>(c);
  if (!live) {
    text.SetText(LocalizationManager::GetTextByTag(tag));
    return;
  }
  eng::Object* o = text.gameObject();
  if (auto* l = o->GetComponent<LocalizedText>()) l->SetTag(tag);
  else o->AddComponent<LocalizedText>(tag);
}

// Registered under the class's own name, as the dialog manager and the files name it.
template <class T> void Register() { eng::RegisterComponent<T>(SimpleTypeName<T>()); }

}  // namespace

void RegisterLayoutClasses() {
  auto& hooks = eng::LayoutHooks::Get();
  hooks.applyTag = ApplyTag;
  hooks.tagExists = EveryLanguageHasTag;
  // Bases first: a class inherits the properties of the bases registered before it.
  Register<LocalizedText>();
  Register<Dialog>();
  Register<YesNoDialog>();
  Register<Combo>();
  Register<Score>();
  Register<GoalItem>();
  Register<Goal>();
  // The level's own dialog base shares its short name with the managed one.
  eng::RegisterComponent<level::Dialog>("LevelDialog");
  Register<level::ReadyDialog>();
  Register<level::LevelClearDialog>();
  Register<level::LevelFailedDialog>();
  Register<level::LevelStepOutDialog>();
  Register<level::MoreLevelsDialog>();
  Register<PausingDialog>();
  Register<ThemeDialog>();
  Register<NewThemeDialog>();
  Register<SettingMenu>();
  Register<UIManager>();
  Register<StarEffect>();
  Register<Fireworks>();
  Register<UIEffectManager>();
  Register<GameBottom>();
  Register<Guide>();
  // Counters, bars and the reward pieces.
  Register<NumberScaleAnim>();
  Register<IntNumberDisplayer>();
  Register<ProgressBarFilled>();
  Register<ProgressBarFilledOnly>();
  Register<NumberProgress>();
  Register<PopupSmoothScaleAnim>();
  Register<CurrencyBaseTextBar>();
  Register<CoinTextBar>();
  Register<CatCoinTextBar>();
  Register<HealthTextBar>();
  Register<AddItemTips>();
  Register<AddItemTipsPlace>();
  Register<RewardItemBaseUI>();
  Register<RewardEffect>();
  Register<AddRewardAnimationManager>();
  // The level map and the home screen.
  Register<MapChapterInfo>();
  Register<MapLevelItem>();
  Register<MapItem>();
  Register<Map>();
  Register<home::PageView>();
  Register<home::BottomBar>();
  Register<home::TopBar>();
  Register<home::Home>();
  Register<home::EmptyPage>();
  // Scroll views and lists.
  Register<AssitanceScrollRect>();
  Register<ContentSlideRegulator>();
  Register<SayChildScrollRect>();
  Register<UICell>();
  Register<RecycleView>();
  Register<ScrollViewEntryMover>();
  // Toggles and the avatar. The engine's check-box group already has the name "ToggleGroup".
  Register<ToggleButton>();
  eng::RegisterComponent<ToggleGroup>("ToggleButtonGroup");
  Register<SwitchToggle>();
  Register<Avatar>();
  // The shop.
  Register<ShopDialog>();
  Register<ShopAdEntry>();
  Register<ShopAdList>();
}

}  // namespace tf
