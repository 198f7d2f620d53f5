/*
 * Runs the dialog that sells a booster, coins or a life, for coins or for a watched advert.
 * OpenShopDialog makes the dialog and calls SetContent, which stores the item kind that both
 * button handlers later switch on. A purchase takes the coins first, then gives the goods and
 * announces them with an event; the free path gives them in the advert's callback. Buying coins is
 * handed over to the home screen's page through the HomeShopPage link. The game is paused while
 * the dialog is enabled.
 */
#include "game/shop/shop_dialog.h"

#include "engine/core/log.h"
#include "engine/layout/properties.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/widgets.h"
#include "game/app/app.h"
#include "game/board/board_events.h"
#include "game/level_ui/game_bottom.h"
#include "game/level_ui/level_services.h"
#include "game/meta/health_system.h"
#include "game/meta/reward_system.h"
#include "game/persistence/game_data_manager.h"
#include "game/toolkit/dialog/floating_window.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/toolkit/resources/resources_manager.h"

namespace tf {

namespace {

AppCurrencyModel& Currency() { return App::Instance().CurrencyModel; }

// Without a floating window the message is dropped silently.
void Tell(const std::string& tag) {
  if (FloatingWindow* w = FloatingWindow::Instance()) w->Show(LocalizationManager::GetTextByTag(tag));
}

struct PageLink {
  eng::WeakLife owner;
  std::function<void()> open;
};
// There is one link for the whole program, so a new registration replaces the previous one.
PageLink& Link() {
  static PageLink link;
  return link;
}

}  // namespace

// ---------------------------------------------------------------- HomeShopPage

void HomeShopPage::Register(const eng::Lifetime* owner, std::function<void()> open) {
  // A null owner leaves an empty life, which counts as expired, so the page is then not available.
  Link() = {owner ? owner->life() : eng::WeakLife(), std::move(open)};
}

void HomeShopPage::Unregister(const eng::Lifetime* owner) {
  PageLink& l = Link();
  // Neither life ordering before the other means both belong to the same owner. If a new page
  // registers before the old one unregisters, the old one's call therefore leaves the new link in
  // place.
  if (owner && !l.owner.owner_before(owner->life()) && !owner->life().owner_before(l.owner)) l = {};
}

bool HomeShopPage::Available() { return !Link().owner.expired() && Link().open; }

bool HomeShopPage::Open() {
  if (!Available()) return false;
  auto open = Link().open;  // the page change may unregister it
  open();
  return true;
}

// ---------------------------------------------------------------- ShopDialog

std::string ShopDialog::PicturePath(ShopItemType type, BoostType booster) {
  switch (type) {
    case ShopItemType::Booster:
      // A booster without a picture name gives an empty path, which SetContent treats as no
      // picture.
      if (const char* n = GameBottom::PictureName(booster)) return std::string("Textures/Boost/") + n;
      return "";
    case ShopItemType::Coin: return "Textures/Shop/shop_coin";
    case ShopItemType::Health: return "Textures/Shop/shop_health";
    default: return "";
  }
}

void ShopDialog::OnEnable() {
  _paused = true;
  EventManager::Emit(events::kPauseGame);
}

void ShopDialog::OnDisable() {
  // Resume is sent only to match a pause sent by this dialog, so a second disable cannot emit it
  // again.
  if (!_paused) return;
  _paused = false;
  EventManager::Emit(events::kResumeGame);
}

void ShopDialog::ShowCoins(int price) {
  const int coins = Currency().Coin();
  if (currentCoinLabel) currentCoinLabel->SetText(std::to_string(coins));
  // A price of 0 means there is nothing to compare, and the colour is left as it is. With a fee of
  // 100, 99 coins give the short colour and exactly 100 give the normal one.
  if (BuyButtonLabel && price > 0) BuyButtonLabel->SetColor(coins < price ? kShortColor : kPriceColor);
}

void ShopDialog::SetContent(const ShopItemWrap& item, bool isInGame) {
  _isInGame = isInGame;
  // Stored even for a kind that is not sold, so both buttons then reach their default branch and
  // do nothing.
  shopItemType = item.shopItemType;
  boostType = item.boosterType;
  if (shopItemType == ShopItemType::CatCoin) return;  // not sold here
  // A missing picture is logged and the rest is still filled in: a price must never be left
  // at the layout's placeholder.
  const std::string picture = PicturePath(shopItemType, boostType);
  // An empty path is not loaded at all; it gives a null sprite and ends in the same warning as a
  // failed load.
  eng::SpritePtr sprite = picture.empty() ? nullptr : ResourcesManager::Load<eng::Sprite>(picture);
  if (!sprite) eng::Log::Warning("ShopDialog: no picture for this item (\"" + picture + "\")");
  if (ContentImage && sprite) ContentImage->SetSprite(sprite);
  // Title, amount and the buy button: its icon and label, and the coins beside it.
  auto show = [this](const char* titleTag, int amount, const eng::SpritePtr& buyIcon, const std::string& buyText,
                     int price) {
    if (TitleLable) TitleLable->SetText(LocalizationManager::GetTextByTag(titleTag));
    if (CountLabel) CountLabel->SetText("+ " + std::to_string(amount));
    if (BuyButtonImage && buyIcon) BuyButtonImage->SetSprite(buyIcon);
    if (BuyButtonLabel) {
      BuyButtonLabel->SetText(buyText);
      // Resets the colour left by an earlier item, because ShowCoins does not touch it when the
      // price is 0, as for coins.
      BuyButtonLabel->SetColor(kPriceColor);
    }
    ShowCoins(price);
  };
  switch (shopItemType) {
    case ShopItemType::Booster:
      show("shop_booster_title", boostCount, CoinImage, std::to_string(boostFee), boostFee);
      break;
    case ShopItemType::Coin:
      // The coin item has no price here: its button carries the shop icon and a text that leads to
      // the shop page.
      show("shop_coin_title", coinCount, ShopImage, LocalizationManager::GetTextByTag("shop_go_shop"), 0);
      break;
    case ShopItemType::Health:
      show("shop_life_title", healthCount, CoinImage, std::to_string(healthFee), healthFee);
      break;
    default: break;
  }
}

// Asked before coins are taken or an advert is shown, so a booster kind the player's data does not
// hold costs nothing.
bool ShopDialog::HasBoosterRecord() const {
  GameDataManager* g = GameDataManager::IsInited() ? GameDataManager::Instance() : nullptr;
  if (!g || boostType == BoostType::None) return false;
  for (const auto& b : g->gameData.boosterData)
    if (b.type == boostType) return true;
  return false;
}

void ShopDialog::NoCoins() {
  Tell("out_of_coin_tip");
  // On the home screen the dialog stays open after the tip.
  if (_isInGame) CloseShop();
}

void ShopDialog::BuyButtonClick() {
  if (closing()) return;
  switch (shopItemType) {
    case ShopItemType::Booster: {
      if (!HasBoosterRecord()) {
        eng::Log::Warning("ShopDialog: booster kind " + std::to_string((int)boostType) + " has no record; nothing sold");
        return;
      }
      // A refused payment ends the purchase here, before any booster is added.
      if (!Currency().ConsumeCoin(boostFee)) {
        NoCoins();
        return;
      }
      GameDataManager::Instance()->AddBoosterCountByType(boostType, boostCount);  // saves
      // Refreshes both the balance and the price colour for the next purchase. With 150 coins and
      // a fee of 100, 50 remain and the price turns to the short colour.
      ShowCoins(boostFee);
      // Listeners receive a pointer to this local, so they must copy what they want to keep beyond
      // the call.
      ShopItemWrap added{ShopItemType::Booster, boostType, boostCount};
      EventManager::Emit(events::kAddShopItem, &added);
      return;  // stays open for more
    }
    case ShopItemType::Coin:
      // On the home screen the shop page sells coins; in a level there is none.
      if (HomeShopPage::Open()) CloseShop();
      return;
    case ShopItemType::Health: {
      // A life bought beyond a full stock would never be missed by the refill; rewards may
      // still go past five, a purchase may not.
      if (!App::Instance().GetSystem<HealthSystem>().IsNeedRecover()) {
        Tell("lives_full_tip");
        return;
      }
      if (!Currency().ConsumeCoin(healthFee)) {
        NoCoins();
        return;
      }
      ShowCoins(healthFee);
      App::Instance().GetSystem<HealthSystem>().RecoverHealth();
      ShopItemWrap added{ShopItemType::Health, boostType, healthCount};
      EventManager::Emit(events::kAddShopItem, &added);
      CloseShop();
      return;
    }
    default: return;
  }
}

// Only chooses the placement and starts the advert; everything is given in the callback, and only
// when the advert was earned.
void ShopDialog::FreeButtonClick() {
  if (closing()) return;
  const char* placement = nullptr;
  switch (shopItemType) {
    case ShopItemType::Booster:
      if (!HasBoosterRecord()) return;  // nothing could be given for it
      placement = "ShopDialogBooster";
      break;
    case ShopItemType::Coin: placement = "ShopDialogCoin"; break;
    case ShopItemType::Health: placement = "ShopDialogHealth"; break;
    default: return;
  }
  // The dialog may be destroyed while the advert plays, so the callback holds a handle and not
  // `this`.
  eng::Handle<ShopDialog> self(this);
  // Where no advert can be shown the player is told so and the answer is "not earned".
  level_services::ShowRewardedAd(placement, [self](bool earned) {
    ShopDialog* d = self.get();
    // A dialog that is gone or already closing gives nothing, even for an earned advert.
    if (!earned || !d || d->closing()) return;
    // The kind and amounts are read from the dialog when the answer comes, and the booster record
    // is checked again because time has passed since the first check.
    switch (d->shopItemType) {
      case ShopItemType::Booster: {
        if (!d->HasBoosterRecord()) return;
        GameDataManager::Instance()->AddBoosterCountByType(d->boostType, d->boostCount);
        ShopItemWrap added{ShopItemType::Booster, d->boostType, d->boostCount};
        EventManager::Emit(events::kAddShopItem, &added);
        break;
      }
      case ShopItemType::Coin:
        // Free coins and lives go through the reward system, and this callback emits the
        // added-item event only for boosters.
        App::Instance().GetSystem<RewardSystem>().AddOneReward("ShopFreeCoin", Reward{RewardType::Coin, d->coinCount}, true);
        break;
      case ShopItemType::Health:
        App::Instance().GetSystem<RewardSystem>().AddOneReward("ShopFreeHealth", Reward{RewardType::Life, d->healthCount},
                                                               true);
        break;
      default: return;
    }
    // Closes after any free item, boosters included, whereas a bought booster leaves the dialog
    // open.
    d->CloseShop();
  });
}

void ShopDialog::CloseShop() { RunAction(Close()); }

// Returns null on failure, so callers must check. The template may fail to load or may lack a
// ShopDialog; in the second case the object made is destroyed and the log line has no further
// reason to show.
ShopDialog* OpenShopDialog(eng::Object* parent, const ShopItemWrap& item, bool isInGame, const std::string& path) {
  eng::Resources* res = eng::TryRes();
  std::string error;
  eng::Object* o = res ? res->Instantiate(path, parent, &error) : nullptr;
  ShopDialog* d = o ? o->GetComponent<ShopDialog>() : nullptr;
  if (!d) {
    eng::Log::Error("OpenShopDialog: the shop dialog \"" + path + "\" could not be made" + (error.empty() ? "" : ": " + error));
    if (o) eng::Object::Destroy(o);
    return nullptr;
  }
  if (!parent) {
    // Alone in the scene: it draws above everything there.
    auto* canvas = o->AddComponent<eng::ui::Canvas>();
    canvas->sortingOrder = 500;
  }
  o->localScale = {1, 1, 1};
  // The content is set before the dialog is returned, so the caller gets one already filled for
  // its item.
  d->SetContent(item, isInGame);
  return d;
}

// ---------------------------------------------------------------- properties

void ShopDialog::Describe(eng::ClassBuilder<ShopDialog>& b) {
  b.Base<level::Dialog>()
      .Field("TitleLable", &ShopDialog::TitleLable)
      .Field("ContentImage", &ShopDialog::ContentImage)
      .Field("CountLabel", &ShopDialog::CountLabel)
      .Field("BuyButton", &ShopDialog::BuyButton)
      .Field("BuyButtonImage", &ShopDialog::BuyButtonImage)
      .Field("BuyButtonLabel", &ShopDialog::BuyButtonLabel)
      .Field("FreeButton", &ShopDialog::FreeButton)
      .Field("CoinImage", &ShopDialog::CoinImage)
      .Field("ShopImage", &ShopDialog::ShopImage)
      .Field("currentCoinLabel", &ShopDialog::currentCoinLabel)
      .Field("boostCount", &ShopDialog::boostCount)
      .Field("coinCount", &ShopDialog::coinCount)
      .Field("healthCount", &ShopDialog::healthCount)
      .Field("boostFee", &ShopDialog::boostFee)
      .Field("healthFee", &ShopDialog::healthFee)
      // The gallery's sample data shows an item: "Booster:Bomb", "Coin", "Health".
      .Accessor<std::string>(
          "show", eng::PropKind::String,
          [](ShopDialog& d, const std::string& v) {
            ShopItemWrap w;
            // Tests for the prefix, so both "Booster" and "Booster:Hammer" land here.
            if (v.rfind("Booster", 0) == 0) {
              w.shopItemType = ShopItemType::Booster;
              // "Booster:" is 8 characters, so "Booster:Hammer" gives "Hammer". Nothing after the
              // prefix, or a kind not listed below, gives the bomb.
              const std::string kind = v.size() > 8 ? v.substr(8) : "Bomb";
              w.boosterType = kind == "Hammer" ? BoostType::Hammer
                              : kind == "MissileH" ? BoostType::MissileH
                              : kind == "MissileV" ? BoostType::MissileV
                                                   : BoostType::Bomb;
            } else if (v == "Coin") {
              w.shopItemType = ShopItemType::Coin;
            } else {
              // Any other text, not just "Health", shows the life item.
              w.shopItemType = ShopItemType::Health;
            }
            d.SetContent(w, d.isInGame());
          },
          [](const ShopDialog& d) { return std::to_string((int)d.shopItemType); })
      .Handler("BuyButtonClick", &ShopDialog::BuyButtonClick)
      .Handler("FreeButtonClick", &ShopDialog::FreeButtonClick)
      .Handler("CloseShop", &ShopDialog::CloseShop);
}

}  // namespace tf
