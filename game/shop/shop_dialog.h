#pragma once
#include <functional>
#include <string>

#include "engine/render/image.h"
#include "game/level_ui/level_dialog.h"
#include "game/level_ui/shop_item_wrap.h"

namespace eng::ui {
class Button;
class Image;
class Text;
}  // namespace eng::ui

namespace tf {

// Sells one item: a booster or a life for coins, or (for coins) leads to the home screen's
// shop page; each can also be had for a rewarded advert. Opened in a level for an empty
// booster or a missing life, and on the home screen from the top bar.
class ShopDialog : public level::Dialog {
 public:
  static void Describe(eng::ClassBuilder<ShopDialog>& b);
  static constexpr const char* kTemplate = "Dialogs/ShopDialog";

  eng::ui::Text* TitleLable = nullptr;
  eng::ui::Image* ContentImage = nullptr;
  eng::ui::Text* CountLabel = nullptr;
  eng::ui::Button* BuyButton = nullptr;
  eng::ui::Image* BuyButtonImage = nullptr;
  eng::ui::Text* BuyButtonLabel = nullptr;
  eng::ui::Button* FreeButton = nullptr;
  eng::SpritePtr CoinImage;  // buy icon for a price
  eng::SpritePtr ShopImage;  // buy icon for "go to the shop page"
  eng::ui::Text* currentCoinLabel = nullptr;

  ShopItemType shopItemType = ShopItemType::Booster;
  BoostType boostType = BoostType::None;
  int boostCount = 1;
  int coinCount = 100;
  int healthCount = 1;
  int boostFee = 100;
  int healthFee = 300;

  static inline const eng::Color kPriceColor = eng::Color::White();
  static inline const eng::Color kShortColor = eng::Color::FromRGBA8(255, 64, 64);

  // Fills the dialog for one item; called right after the dialog is made. The amounts and
  // prices are the dialog's own (the record's count is not used).
  void SetContent(const ShopItemWrap& item, bool isInGame);
  bool isInGame() const { return _isInGame; }

  // The buttons.
  void BuyButtonClick();
  void FreeButtonClick();
  void CloseShop();

  // Picture of an item: "Textures/Boost/<n>", "Textures/Shop/shop_coin", "Textures/Shop/shop_health".
  static std::string PicturePath(ShopItemType type, BoostType booster);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowCoins(int price);
  void NoCoins();
  bool HasBoosterRecord() const;
  bool _isInGame = true;
  bool _paused = false;
};

// Makes the shop dialog for `item` under `parent` (the level's dialog container, or the home
// screen's dialog layer) and fills it. With no parent it gets a canvas of its own above the
// scene. `path` is the template (a screen's own setting may name another). Null (logged) when
// the template cannot be made.
ShopDialog* OpenShopDialog(eng::Object* parent, const ShopItemWrap& item, bool isInGame,
                           const std::string& path = ShopDialog::kTemplate);

// The home screen's shop page, for the coin item's buy button: the home tab bar registers
// how to show it while it is up. In a level nothing is registered.
class HomeShopPage {
 public:
  static void Register(const eng::Lifetime* owner, std::function<void()> open);
  static void Unregister(const eng::Lifetime* owner);
  static bool Available();
  // Shows the page; false when no home tab bar is up.
  static bool Open();
};

}  // namespace tf
