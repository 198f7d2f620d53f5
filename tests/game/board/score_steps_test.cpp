/*
 * Checks the step counter and what happens when a level ends: failing, reviving, winning, storing
 * the total and posting the score. Steps arrive as kOneStep events and tiles as destroy events,
 * and BusLog records which outcome events the component sends back. Outcomes are settled while an
 * event is being emitted, so the tests can read them right afterwards. The stored total lives in
 * Storage and outlasts a level and a restart, while the step and score counters belong to one
 * attempt.
 */
#include <gtest/gtest.h>

#include "game/persistence/storage.h"
#include "game/level_ui/top_bar_fixture.h"

namespace tf::test {
namespace {

class ScoreStepsTest : public TopBarTest {
 protected:
  void Steps(int n) {
    for (int i = 0; i < n; ++i) EventManager::Emit(events::kOneStep);
  }
};

TEST_F(ScoreStepsTest, LastStepFailsUnlessItWon) {
  // Both runs use up all 20 steps. If the goal is met before the last step is reported, only
  // kLevelClear may appear, even though the label reaches 0 as well.
  for (bool winOnLast : {false, true}) {
    SCOPED_TRACE(winOnLast ? "won on the 20th step" : "not won");
    BusLog log{events::kLevelFailed, events::kLevelClear};
    Load(GoalLevel({TileGoal(MahjongTypes::wan, 5, 1)}, {100, 300, 600}, 20));
    EXPECT_EQ(score->stepLabel->text(), "20");
    Steps(19);
    EXPECT_EQ(score->stepLabel->text(), "1");
    EXPECT_TRUE(log.entries.empty());
    // The board reports the step only after the drop's whole chain.
    if (winOnLast) Destroy({Tile(MahjongTypes::wan, 5)});
    Steps(1);
    EXPECT_EQ(score->stepLabel->text(), "0");
    if (winOnLast) {
      EXPECT_EQ(log.Names(), std::vector<std::string>{events::kLevelClear});
    } else {
      ASSERT_EQ(log.Names(), std::vector<std::string>{events::kLevelFailed});
      EXPECT_EQ(log.entries[0].failedType, "stepOut");
    }
    EXPECT_EQ(score->allStep, 20);
  }
}

// Recovering 5 steps sets the label from 0 to 5 and sends kReviveGame with the reason of the
// failure it undoes. Four more steps pass quietly and the fifth fails again.
TEST_F(ScoreStepsTest, RecoveredStepsReviveAndTheNextFailureComesThatMuchLater) {
  BusLog log{events::kLevelFailed, events::kReviveGame};
  Load(GoalLevel({TileGoal(MahjongTypes::wan, 5, 1)}, {100, 300, 600}, 20));
  Steps(20);
  ASSERT_EQ(log.Count(events::kLevelFailed), 1);
  IntParamWrap five{5};
  EventManager::Emit(events::kRecoverStep, &five);
  EXPECT_EQ(score->stepLabel->text(), "5");
  ASSERT_EQ(log.Names().back(), events::kReviveGame);
  EXPECT_EQ(log.entries.back().failedType, "stepOut");
  Steps(4);
  EXPECT_EQ(log.Count(events::kLevelFailed), 1);
  Steps(1);
  EXPECT_EQ(log.Count(events::kLevelFailed), 2);
  EXPECT_EQ(score->allStep, 25);  // given-back steps still count as used
}

TEST_F(ScoreStepsTest, WithoutALimitStepsAreCountedButNeverFail) {
  BusLog log{events::kLevelFailed};
  // A limit of 0 means no limit, so the avatar takes the place of the step label. Loading a
  // limited level later has to swap them back.
  Load(GoalLevel({TileGoal(MahjongTypes::wan, 5, 1)}, {100, 300, 600}, 0));
  EXPECT_FALSE(Shown(score->stepLabel));
  EXPECT_TRUE(Shown(score->avatarImage));
  Steps(60);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(score->allStep, 60);

  // The next level with a limit shows the count again.
  Load(GoalLevel({}, {100, 300, 600}, 12));
  EXPECT_TRUE(Shown(score->stepLabel));
  EXPECT_FALSE(Shown(score->avatarImage));
  EXPECT_EQ(score->allStep, 0);
  EXPECT_EQ(score->stepLabel->text(), "12");
}

TEST_F(ScoreStepsTest, WinTimesTheAttemptStoresTheTotalAndReportsAFailedPost) {
  std::vector<std::string> lines;
  int id = eng::Log::AddListener([&](eng::LogLevel, const std::string& m) { lines.push_back(m); });
  // With a fixed clock the play time comes from the 125 s added below, counted from kStartGame,
  // and gives 02:05.
  eng::Clock().SetFixed(1'700'000'000'000);
  Load(GoalLevel({TileGoal(MahjongTypes::wan, 5, 1)}));
  EventManager::Emit(events::kStartGame);
  DestroyPieces(8);
  eng::Clock().AdvanceSeconds(125);
  // Meets the goal and thereby ends the level. This tile still scores, so the total is 240 + 10 =
  // 250.
  Destroy({Tile(MahjongTypes::wan, 5)});
  eng::Log::RemoveListener(id);
  EXPECT_EQ(score->time, "02:05");
  EXPECT_EQ(score->scoreValue, 250);
  EXPECT_EQ(Storage::Instance().GetInt(kScoreKey), 250);
  EXPECT_EQ(score->GetScore(), 250);
  // No game server client yet: the post fails and says so.
  int failed = 0, succeeded = 0;
  for (auto& l : lines) {
    failed += l.find("Post score failed") != std::string::npos;
    succeeded += l.find("Post score success") != std::string::npos;
  }
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(succeeded, 0);
}

TEST_F(ScoreStepsTest, TotalOfTwoWinsSurvivesARestartAndIsPosted) {
  std::vector<std::pair<std::string, std::string>> posts;
  // Answers at once, inside the post call, so the component has to cope with done running before
  // the post returns.
  auto server = [&](const std::string& path, const std::string& json, ScoreDone done) {
    posts.emplace_back(path, json);
    done(false, "{}");
  };
  Context().postScore = server;
  Load(GoalLevel({TileGoal(MahjongTypes::wan, 5, 1)}));
  DestroyPieces(6);  // 150
  Destroy({Tile(MahjongTypes::wan, 5)});  // +10
  EXPECT_EQ(Storage::Instance().GetInt(kScoreKey), 160);

  // Order matters after the restart: the bus is emptied before the scene loads, because its
  // components subscribe anew. The fixture then binds to the new scene, and the server callback is
  // installed again before the next win.
  h->Restart();
  EventManager::Reset();
  h->LoadScene(kTopBarScene);
  h->Step();
  Bind();
  Context().postScore = server;
  EXPECT_EQ(score->GetScore(), 160);
  Load(GoalLevel({TileGoal(MahjongTypes::wan, 5, 1)}));
  DestroyPieces(4);  // 60
  Destroy({Tile(MahjongTypes::wan, 5)});
  // The total read back from storage grows by the second win: 160 + 60 + 10 = 230.
  EXPECT_EQ(score->GetScore(), 230);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].first, "ranking/set");
  EXPECT_EQ(nlohmann::json::parse(posts[0].second), (nlohmann::json{{"score", 160}}));
  // A post carries the points of its own win, so the second one sends 70 and not the total of 230.
  EXPECT_EQ(nlohmann::json::parse(posts[1].second), (nlohmann::json{{"score", 70}}));
}

}  // namespace
}  // namespace tf::test
