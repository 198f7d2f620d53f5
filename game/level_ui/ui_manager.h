#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/seq/seq.h"
#include "game/board/board_events.h"
#include "game/level_ui/level_ui_events.h"
#include "game/board/level.h"
#include "game/level_ui/shop_item_wrap.h"

namespace eng {
class Camera;
}
namespace eng::ui {
class Canvas;
class Text;
}  // namespace eng::ui

namespace tf {

class Board;
class LevelManager;

// Which level unlocks which tile and background theme (entry i: theme i + 1).
struct ThemeConfig {
  std::vector<int> face_unlock_levels{1, 10, 20};
  std::vector<int> bg_unlock_levels{1, 5, 15, 25};
  // Read from the configuration asset "Configs/ThemeConfig"; the defaults stay when it is
  // missing or broken (logged).
  static ThemeConfig Load();
  bool FaceUnlocked(int theme, int highestLevel) const;
  bool BgUnlocked(int theme, int highestLevel) const;
};

// The level scene's interface manager: turns the level's events into its dialogs.
class UIManager : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<UIManager>& b);
  Board* board = nullptr;
  eng::Camera* MainCamera = nullptr;
  eng::ui::Canvas* UICamaer = nullptr;
  eng::ui::Text* levelIndexLabel = nullptr;
  eng::Object* container = nullptr;  // the child "Container" every dialog is opened under

  // Templates by resource path.
  std::string levelClearDialog = "Dialogs/LevelClearDialog";
  std::string failedDialog = "Dialogs/LevelFailedDialog";
  std::string stepOutDialog = "Dialogs/LevelStepOutDialog";
  std::string readyDialog = "Dialogs/ReadyDialog";
  std::string settingMenu = "Dialogs/SettingMenu";
  std::string winDialog = "Dialogs/WinBanner";
  std::string shopDialog = "Dialogs/ShopDialog";
  std::string addItemTips = "UI/AddItemTips";
  std::string guide = "Dialogs/Guide";
  std::string themeDialog = "Dialogs/ThemeDialog";
  std::string newThemeDialog = "Dialogs/NewThemeDialog";
  std::string moreLevelsDialog = "Dialogs/MoreLevelsDialog";

  ThemeConfig themeConfig;
  eng::Handle<eng::Object> win;  // the win banner while it is up
  std::shared_ptr<const Level> level;
  // Game time runs this much faster while the player hurries the win sequence with a tap.
  static constexpr float kHurryTimeScale = 4.f;
  bool hurrying() const { return hurrying_; }
  bool winRunning() const { return winRunning_; }
  // What the shop was last asked for (tests read it).
  ShopItemWrap lastShopRequest;
  // Makes the shop dialog for an item from the template `shopDialog` under the dialogs'
  // container. The shop sits above the level's interface, so the scene that assembles the
  // level sets this.
  using ShopOpener =
      std::function<eng::Object*(eng::Object* container, const ShopItemWrap& item, const std::string& path)>;
  static inline ShopOpener shopOpener;

  static UIManager* Find();

  // Makes a dialog from its template under "Container" (scale 1, at the origin). Null when
  // the template does not exist (logged).
  eng::Object* Open(const std::string& path);
  // The dialog on top: the last one under "Container" that is not closing (the "+ N"
  // notices that float above the dialogs are passed over).
  eng::Object* TopDialog() const;
  template <class T> T* FindDialog() const {
    if (!container) return nullptr;
    for (auto& c : container->children())
      if (auto* d = c->GetComponent<T>())
        if (!c->IsDestroying()) return d;
    return nullptr;
  }

  void CheckNewTheme();
  // Esc (or the pad's B): close the top dialog, or open the in-level menu when none is up.
  void OnBack();

  void OnLevelLoaded(EventParam p);
  void OnGameReadyPlay(EventParam p);
  void OnLevelClear(EventParam p);
  void OnWinDialog(EventParam p);
  void OnLevelFailed(EventParam p);
  void OnSettingMenu(EventParam p);
  void OnBuyBooster(EventParam p);
  void OnBuyHealth(EventParam p);
  void OnAddShopItem(EventParam p);
  void OnShowThemeDialog(EventParam p);

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  eng::Seq<> ShowWinBanner();
  void OpenShop(int itemType, int boosterType);
  void OnLevelUnavailable(int index);
  void Hurry(bool on);
  bool subscribed_ = false, winRunning_ = false, hurrying_ = false;
  eng::Handle<LevelManager> levelManager_;
};

}  // namespace tf
