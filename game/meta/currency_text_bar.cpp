/*
 * Keeps on-screen counters in step with the coin, cat coin and life balances. Enabling a counter
 * sets its number from the balance and subscribes to changes, each change passes the new value to
 * the displayer, and disabling unsubscribes. The life counter also asks for the refill time about
 * once a second, and that request itself can add lives.
 */
#include "game/meta/currency_text_bar.h"

#include "engine/core/engine.h"
#include "engine/layout/properties.h"
#include "engine/ui/text.h"
#include "game/app/app.h"
#include "game/core/data_formater.h"
#include "game/meta/health_system.h"
#include "game/toolkit/number/int_number_displayer.h"

namespace tf {

namespace {
AppCurrencyModel& Currency() { return App::Instance().CurrencyModel; }
HealthSystem& Health() { return App::Instance().GetSystem<HealthSystem>(); }
}  // namespace

void CurrencyBaseTextBar::OnValueChange(int, int newValue) {
  if (_displayer) _displayer->SetNumber(newValue);
}

void CurrencyBaseTextBar::OnEnable() {
  // Catches up with changes missed while the counter was disabled and not subscribed.
  if (_displayer) _displayer->ResetNumber(Current());
  Subscribe();
}

void CurrencyBaseTextBar::OnDisable() { Unsubscribe(); }

int CoinTextBar::Current() const { return Currency().Coin(); }
void CoinTextBar::Subscribe() { Currency().OnCoinChange.Add(this, [this](int o, int n) { OnValueChange(o, n); }); }
// Unsubscribing must not build App again while the game shuts down.
void CoinTextBar::Unsubscribe() {
  if (App::HasInstance()) Currency().OnCoinChange.RemoveOwner(this);
}

int CatCoinTextBar::Current() const { return Currency().CatCoin(); }
void CatCoinTextBar::Subscribe() {
  Currency().OnCatCoinChange.Add(this, [this](int o, int n) { OnValueChange(o, n); });
}
void CatCoinTextBar::Unsubscribe() {
  if (App::HasInstance()) Currency().OnCatCoinChange.RemoveOwner(this);
}

int HealthTextBar::Current() const { return Health().Model().HealthCount(); }
void HealthTextBar::Subscribe() {
  Health().Model().OnHealthChange.Add(this, [this](int o, int n) { OnValueChange(o, n); });
}
void HealthTextBar::Unsubscribe() {
  // The life system is also checked for, as it may be gone while App still exists.
  if (App::HasInstance() && App::Instance().SystemGroup.HasSystem<HealthSystem>())
    Health().Model().OnHealthChange.RemoveOwner(this);
}

std::string HealthTextBar::RefreshText() {
  HealthSystem& h = Health();
  if (!h.IsNeedRecover()) return "";
  // This call adds the lives that are due, which raises OnHealthChange and so updates the
  // subscribed counters.
  auto left = h.GetRefreshHealthTimeSpan();
  // The refill may just have filled the stock.
  if (!h.IsNeedRecover()) return "";
  // Part seconds are cut off: 59,900 ms left counts as 59 s.
  return DataFormater::ToTimeString(std::chrono::duration_cast<std::chrono::seconds>(left));
}

void HealthTextBar::Update() {
  _tikTock += eng::GameTime().deltaTime;
  if (_tikTock < 1) return;
  // _tikTock starts at 1, so the first Update refreshes at once. The reset drops any excess: 1.3
  // goes back to 0, not 0.3.
  _tikTock = 0;
  // Called even without a label, because it also applies the refills.
  std::string text = RefreshText();
  if (_refershTimeText) _refershTimeText->SetText(text);
}

void CurrencyBaseTextBar::Describe(eng::ClassBuilder<CurrencyBaseTextBar>& b) {
  b.Field("_displayer", &CurrencyBaseTextBar::_displayer).Required();
}
void CoinTextBar::Describe(eng::ClassBuilder<CoinTextBar>& b) { b.Base<CurrencyBaseTextBar>(); }
void CatCoinTextBar::Describe(eng::ClassBuilder<CatCoinTextBar>& b) { b.Base<CurrencyBaseTextBar>(); }
void HealthTextBar::Describe(eng::ClassBuilder<HealthTextBar>& b) {
  b.Base<CurrencyBaseTextBar>().Field("_refershTimeText", &HealthTextBar::_refershTimeText).Required();
}

}  // namespace tf
