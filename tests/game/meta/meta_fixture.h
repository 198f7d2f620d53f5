#pragma once
#include "engine/ui/text.h"
#include "game/app/app.h"
#include "game/game_fixture.h"
#include "game/meta/health_system.h"
#include "game/persistence/player_data_storage.h"
#include "game/persistence/storage.h"
#include "game/toolkit/dialog/floating_window.h"

namespace tftest {

// The game started from the basic scene (App, its systems and the shared managers), over a
// fresh data directory at 2026-03-14 09:26:53 local time.
class MetaTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The shipped English texts and meta-game layouts, so messages and notices are the players'.
    for (const char* f : {"strings-en.xml", "UI/AddItemTips.layout.json", "UI/CoinTextBar.layout.json",
                          "UI/CatCoinTextBar.layout.json", "UI/HealthTextBar.layout.json"})
      WriteFile(Asset(f), ReadFile(std::string(TILEFALL_SOURCE_DIR) + "/assets/" + f));
    Start();
  }
  // Starts on the home scene, which stays put (the loading screen would move on to a level).
  void Start() {
    ASSERT_TRUE(tf::StartGame(*engine, "HomeScene"));
    for (int i = 0; i < 10; ++i) engine->Step();
  }
  // A new process over the same data directory, `minutesLater` of wall time on.
  void RestartLater(double minutesLater) {
    Restart();
    engine->clock().AdvanceMinutes(minutesLater);
    Start();
  }
  // Steps frames until cond() holds; false when `maxSeconds` of game time pass first.
  bool RunUntil(const std::function<bool()>& cond, double maxSeconds) {
    double end = engine->time().time + maxSeconds;
    while (!cond()) {
      if (engine->time().time > end) return false;
      engine->Step();
    }
    return true;
  }
  tf::App& app() { return tf::App::Instance(); }
  tf::AppCurrencyModel& money() { return app().CurrencyModel; }
  tf::HealthSystem& health() { return app().GetSystem<tf::HealthSystem>(); }
  int lives() { return health().Model().HealthCount(); }
  std::string StoredRefill() { return tf::Storage::Instance().GetString("HealthRefreshTimeKey", ""); }
  std::string FloatingText() {
    tf::FloatingWindow* w = tf::FloatingWindow::Instance();
    return w && w->IsShowing() && w->_text ? w->_text->text() : "";
  }
};

}  // namespace tftest
