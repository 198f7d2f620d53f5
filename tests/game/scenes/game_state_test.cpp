#include <gtest/gtest.h>

#include "game/app/app.h"
#include "game/app/scene_manager.h"
#include "game/board/level_manager.h"
#include "game/scenes/game_entry.h"
#include "game/scenes/game_state.h"
#include "support/harness.h"

namespace {
bool Has(const nlohmann::json& list, const std::string& name) {
  for (const auto& n : list)
    if (n == name) return true;
  return false;
}
}  // namespace

// The state a driver outside the game reads (the browser page's test): the screen points it
// gives must be where a drag really moves the hanging tile.
TEST(GameStateJson, DragBetweenTheGivenScreenPointsDropsATileAndCountsTheStep) {
  tf::test::Harness h;
  // Level 2: level 1 opens with its tutorial over the board.
  ASSERT_TRUE(tf::StartGame(h.engine(), "Russion", tf::LevelChoice::Number(2)));
  // The attempt starts with a tap on the ready dialog's play button, where the state says it is.
  nlohmann::json s;
  ASSERT_TRUE(h.StepUntil([&] {
    s = tf::GameStateJson();
    return s["dialog"].is_object() && s["dialog"]["button"].is_object() &&
           tf::App::Instance().SceneManager.BasicSceneLoaded;
  }, 5.0)) << s.dump();
  EXPECT_TRUE(s["board"]["hanging"].is_null() || s["board"]["inputAllowed"] == false) << "the level plays before its dialog";
  h.Step(30);  // the dialog's entry animation
  s = tf::GameStateJson();
  h.Tap({s["dialog"]["button"]["x"].get<float>(), s["dialog"]["button"]["y"].get<float>()});
  auto ready = [&] {
    s = tf::GameStateJson();
    return s["board"].is_object() && s["board"]["hanging"].is_object() && s["board"]["inputAllowed"] == true;
  };
  ASSERT_TRUE(h.StepUntil(ready, 5.0)) << s.dump();
  EXPECT_TRUE(Has(s["scenes"], "Russion")) << s["scenes"].dump();
  EXPECT_TRUE(s["dialog"].is_null()) << s["dialog"].dump();
  EXPECT_EQ(s["level"], 2);
  const auto& b = s["board"];
  ASSERT_EQ(b["columns"].size(), b["cols"].get<size_t>());
  EXPECT_EQ(b["steps"], 0);
  EXPECT_EQ(b["stepsLeft"], b["stepLimit"]);
  int from = b["hanging"]["col"];
  int to = from == 0 ? 1 : 0;
  auto point = [](const nlohmann::json& p) { return eng::Vec2{p["x"].get<float>(), p["y"].get<float>()}; };
  for (const auto& c : b["columns"]) {
    EXPECT_GT(c["x"].get<float>(), 0);
    EXPECT_LT(c["x"].get<float>(), s["screen"]["width"].get<float>());
  }

  h.Drag(point(b["hanging"]), point(b["columns"][to]), 4);
  ASSERT_TRUE(h.StepUntil([&] { return tf::GameStateJson()["board"]["steps"] == 1; }, 5.0));
  s = tf::GameStateJson();
  EXPECT_EQ(s["board"]["stepsLeft"].get<int>(), s["board"]["stepLimit"].get<int>() - 1);
}

TEST(GameStateJson, OutsideALevelThereIsNoBoard) {
  tf::test::Harness h;
  ASSERT_TRUE(tf::StartGame(h.engine(), "LoadingScene"));
  ASSERT_TRUE(h.StepUntil([&] { return h.engine().scenes().IsLoaded("LoadingScene"); }, 2.0));
  nlohmann::json s = tf::GameStateJson();
  EXPECT_EQ(s["running"], true);
  EXPECT_TRUE(Has(s["scenes"], "LoadingScene")) << s["scenes"].dump();
  EXPECT_TRUE(s["board"].is_null());
  EXPECT_EQ(s["totalScore"], 0);
}
