#pragma once
#include "engine/core/object.h"

namespace eng::ui {
class Text;
}

namespace eng {
template <class C> class ClassBuilder;
}

namespace tf {

class IntNumberDisplayer;

// A counter on screen that follows one balance: shown at once when enabled, counted up when it grows.
class CurrencyBaseTextBar : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<CurrencyBaseTextBar>& b);
  IntNumberDisplayer* _displayer = nullptr;
  virtual void OnValueChange(int oldValue, int newValue);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // The balance now, and subscribing / unsubscribing to its change event.
  virtual int Current() const = 0;
  virtual void Subscribe() = 0;
  virtual void Unsubscribe() = 0;
};

class CoinTextBar : public CurrencyBaseTextBar {
 public:
  static void Describe(eng::ClassBuilder<CoinTextBar>& b);

 protected:
  int Current() const override;
  void Subscribe() override;
  void Unsubscribe() override;
};

class CatCoinTextBar : public CurrencyBaseTextBar {
 public:
  static void Describe(eng::ClassBuilder<CatCoinTextBar>& b);

 protected:
  int Current() const override;
  void Subscribe() override;
  void Unsubscribe() override;
};

// Lives, and under them the time to the next life (empty at five or more), refreshed once a second.
class HealthTextBar : public CurrencyBaseTextBar {
 public:
  static void Describe(eng::ClassBuilder<HealthTextBar>& b);
  eng::ui::Text* _refershTimeText = nullptr;
  float _tikTock = 1;
  // The label's text for the lives and refill clock now (applies due refills).
  static std::string RefreshText();

 protected:
  void Update() override;
  int Current() const override;
  void Subscribe() override;
  void Unsubscribe() override;
};

}  // namespace tf
