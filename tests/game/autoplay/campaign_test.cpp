// Autoplay through the level's dialogs: the revive policy at a failure, and a campaign of
// levels in a row whose lines add up to what the save holds afterwards.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/app/app.h"
#include "game/autoplay/autoplayer.h"
#include "game/board/board_fixture.h"
#include "support/harness.h"

namespace tf::autoplay {
namespace {

// The first drop (t9) cannot win and uses the only step; the second tile (w5) into column 3
// wins, if the game goes on.
std::shared_ptr<Level> LostOnTheFirstStep() {
  auto L = test::MakeLevel({". . . . .", ". . . . .", ". . . . .", "t1 . t2 . t4", "t7 . t3 w5 t6", "t9 t8 t5 w5 t2"},
                           {"t9", "w5", "t9", "t9"});
  L->stepLimit = 1;
  L->targets = {{MahjongTypes::wan, 5, TargetType::Destroy, 3}};
  L->starScores = {10, 20, 30};
  return L;
}

TEST(AutoplayRevive, PolicyDecidesAtTheOutOfStepsDialog) {
  struct Case {
    RevivePolicy policy;
    int coins;
    bool won;
    int revives;
    int coinsAfter;
  };
  // No advert can be shown here, so "always" falls back to what the coins allow.
  const Case cases[] = {{RevivePolicy::Never, 300, false, 0, 300},
                        {RevivePolicy::Coins, 300, true, 1, 200},
                        {RevivePolicy::Coins, 99, false, 0, 99},
                        {RevivePolicy::Always, 99, false, 0, 99},
                        {RevivePolicy::Always, 100, true, 1, 0}};
  const std::vector<Move> moves = {Move::Drop(0), Move::Drop(3)};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(RevivePolicyName(c.policy)) + " with " + std::to_string(c.coins) + " coins");
    Session session(TILEFALL_TEST_ASSET_DIR);
    App::Instance().CurrencyModel.SetCoin(c.coins);
    GameSetup s;
    s.assetDir = TILEFALL_TEST_ASSET_DIR;
    s.levelData = LostOnTheFirstStep();
    s.moves = &moves;
    s.revive = c.policy;
    s.maxGameSeconds = 120;
    GameResult r = session.Play(s);
    EXPECT_EQ(r.won, c.won) << r.failure << " " << r.detail;
    EXPECT_EQ(r.failure, c.won ? "" : "stepOut");
    EXPECT_EQ(r.revives, c.revives);
    EXPECT_EQ(ResultJson(r)["revives"], c.revives);
    EXPECT_EQ(App::Instance().CurrencyModel.Coin(), c.coinsAfter);
    EXPECT_EQ(r.played.size(), c.won ? 2u : 1u);
  }
}

// Ten levels from a fresh data folder: every clear pays by its stars, the balances are the
// start plus what the lines earned and spent, and a second run over the same folder starts
// where the first one stopped, with the balances it left.
TEST(AutoplayCampaign, TenLevelsAddUpAndTheSaveCarriesOn) {
  test::TempDir data;
  CampaignSetup cs;
  cs.levels = 10;
  cs.seed = 3;
  cs.revive = RevivePolicy::Coins;
  cs.assetDir = TILEFALL_TEST_ASSET_DIR;
  cs.dataDir = data.path();
  std::vector<nlohmann::json> lines;
  CampaignResult r = RunCampaign(cs, [&](const CampaignAttempt& a) { lines.push_back(CampaignAttemptJson(a)); });
  ASSERT_TRUE(r.ok()) << r.stop << ": " << r.detail;
  EXPECT_EQ(r.cleared, 10);
  ASSERT_EQ(lines.size(), r.attempts.size());
  int coins = r.startCoins, catCoins = r.startCatCoins, wins = 0, nextLevel = 1;
  for (const auto& j : lines) {
    SCOPED_TRACE(j.dump());
    EXPECT_EQ(j["level"], nextLevel) << "levels in a row, a lost one again";
    const int stars = j["stars"];
    if (j["won"]) {
      ++wins;
      ++nextLevel;
      const int pay[] = {10, 11, 12, 14};
      const int cat[] = {1, 1, 2, 3};
      EXPECT_EQ(j["coinsEarned"], pay[stars]);
      EXPECT_EQ(j["catCoinsEarned"], cat[stars]);
      EXPECT_EQ(j["livesBack"], 1) << "a win gives the start's life back";
    } else {
      EXPECT_EQ(j["coinsEarned"], 0);
      EXPECT_EQ(j["livesBack"], 0) << "a loss keeps the life";
    }
    EXPECT_EQ(j["coinsSpent"], 100 * j["revives"].get<int>());
    coins += j["coinsEarned"].get<int>() - j["coinsSpent"].get<int>();
    catCoins += j["catCoinsEarned"].get<int>();
    EXPECT_EQ(j["coins"], coins);
    EXPECT_EQ(j["catCoins"], catCoins);
  }
  EXPECT_EQ(wins, 10);
  EXPECT_EQ(r.coins, coins);
  EXPECT_EQ(r.catCoins, catCoins);
  EXPECT_EQ(r.currentLevel, 11);
  auto summary = CampaignSummaryJson(r, cs);
  EXPECT_EQ(summary["cleared"], 10);
  EXPECT_EQ(summary["coins"], coins);

  // A new process over the same folder: the game's own start reads what was saved.
  cs.levels = 1;
  std::vector<int> levels;
  CampaignResult again = RunCampaign(cs, [&](const CampaignAttempt& a) { levels.push_back(a.game.level); });
  ASSERT_TRUE(again.ok()) << again.stop << ": " << again.detail;
  EXPECT_EQ(again.startCoins, coins);
  EXPECT_EQ(again.startCatCoins, catCoins);
  EXPECT_EQ(again.startLives, r.lives);
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front(), 11);
}

}  // namespace
}  // namespace tf::autoplay
