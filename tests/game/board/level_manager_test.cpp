/*
 * Boots a level manager on a temporary asset folder and checks how it loads levels, deals tiles
 * and trims the pool of kinds that may fall. Tests that load a level write its JSON file first,
 * then boot the engine, then call LoadLevel and compare the manager's public state. Restarting,
 * advancing and pruning are driven by global events, as in play, and their results are read right
 * after the emit. The last tests cover static helpers for tablet detection, camera size and cell
 * positions, which need no level.
 */
#include "game/board/level_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "game/board/mahjong.h"
#include "support/harness.h"

namespace tf {
namespace {

namespace fs = std::filesystem;

// A harness over an asset folder holding only the given level files.
class LevelManagerTest : public ::testing::Test {
 protected:
  // Event listeners are global, so they are cleared before and after each test; otherwise a
  // handler left by one test could run in the next.
  void SetUp() override {
    EventManager::Reset();
    fs::create_directories(fs::path(assets.path()) / "Levels");
  }
  void TearDown() override { EventManager::Reset(); }
  void WriteLevel(int n, const std::string& json) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and is complete before the manager reads it.
    std::ofstream(fs::path(assets.path()) / "Levels" / (std::to_string(n) + ".json")) << json;
  }
  // The harness must exist before any object is created, because it supplies the engine and the
  // asset folder. One frame is stepped before the component is handed back; loading is left to the
  // test.
  LevelManager* Boot() {
    test::HarnessOptions o;
    o.assetDir = assets.path();
    harness = std::make_unique<test::Harness>(o);
    eng::Object* root = eng::Object::Create("LevelManager");
    auto* lm = root->AddComponent<LevelManager>();
    harness->Step();
    return lm;
  }
  // Reduces the pool to type and number, leaving out flags such as gold or locks, so that tests
  // compare kinds alone.
  std::vector<KindKey> Kinds(const LevelManager& lm) {
    std::vector<KindKey> out;
    for (auto& m : lm.allMahjongs) out.push_back({m.type, m.number});
    return out;
  }

  // Members are destroyed in reverse order, so the harness goes before the folder it reads from.
  test::TempDir assets;
  std::unique_ptr<test::Harness> harness;
};

const char* kFengWan = R"({"row": 3, "col": 3, "starScores": [1, 2, 3], "feng": true, "fengNumberRange": [1, 4],
                          "wan": true})";

// The feng range 1 to 4 gives four entries and wan, having no range, gets 1 to 9, so the pool
// holds 4 + 9 = 13. Index 4 is therefore the first wan tile.
TEST_F(LevelManagerTest, PoolListsSuitsInFixedOrderWithTheirRanges) {
  WriteLevel(1, kFengWan);
  LevelManager* lm = Boot();
  const Level* announced = nullptr;
  eng::Lifetime listener;
  // Registered before LoadLevel, since the event is sent during that call. The address is kept so
  // it can be compared with the manager's own level: listeners get that object, not a copy.
  EventManager::On(events::kLevelLoaded, &listener, "h", [&](EventParam p) { announced = p.As<Level>(); });
  ASSERT_TRUE(lm->LoadLevel());
  EXPECT_EQ(lm->types, (std::vector<MahjongTypes>{MahjongTypes::feng, MahjongTypes::wan}));
  ASSERT_EQ(lm->allMahjongs.size(), 13u);
  EXPECT_EQ(lm->allMahjongs.front(), (MahjongContent{MahjongTypes::feng, 1}));
  EXPECT_EQ(lm->allMahjongs[4], (MahjongContent{MahjongTypes::wan, 1}));
  EXPECT_EQ(lm->allMahjongs.back(), (MahjongContent{MahjongTypes::wan, 9}));
  EXPECT_EQ(announced, lm->currentLevel.get());
  EXPECT_EQ(lm->BoardSize(), (std::pair{3, 3}));
}

TEST_F(LevelManagerTest, OpeningSequenceComesFirstAndAgainAfterRestart) {
  // The tong range holds one number, so the random draws after the queue can only give tong 5 and
  // the test stays predictable. Two of the queued tiles carry a gold mark or a lock, to show that
  // these are dropped when they are dealt.
  WriteLevel(1, R"({"row": 3, "col": 3, "starScores": [1, 2, 3], "tong": true, "tongNumberRange": [5, 5],
                    "preItem": true, "preItems": ["wan_1", "tiao_2*", {"type": "feng", "number": 7, "lockedLevel": 2}]})");
  LevelManager* lm = Boot();
  ASSERT_TRUE(lm->LoadLevel());
  auto draw = [&] {
    Mahjong* m = lm->nextMahjong();
    EXPECT_EQ(m->object()->parent(), lm->object());
    EXPECT_FALSE(m->isSpecial);
    EXPECT_EQ(m->lockedLevel, 0);  // a queued tile is never gold or locked
    return KindKey{m->mahjongTypes, m->number};
  };
  const std::vector<KindKey> opening{{MahjongTypes::wan, 1}, {MahjongTypes::tiao, 2}, {MahjongTypes::feng, 7}};
  // Each round draws the three queued tiles and then three from the pool. The restart at the end
  // of the first round must put the queue back at its start, or the second round would begin with
  // tong 5.
  for (int round = 0; round < 2; ++round) {
    for (auto& k : opening) EXPECT_EQ(draw(), k) << "round " << round;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(draw(), (KindKey{MahjongTypes::tong, 5}));
    EventManager::Emit(events::kRestartLevel);
  }
}

TEST_F(LevelManagerTest, PruningKeepsPresentAndDestroyTargetsButNotCollectTargets) {
  using M = MahjongTypes;
  std::vector<MahjongContent> all{{M::tong, 4}, {M::tong, 5}, {M::wan, 1}, {M::wan, 2}};
  std::vector<TargetContent> targets{{M::wan, 2, TargetType::DestroySpecial, 3}, {M::tong, 5, TargetType::Collect, 1}};
  // Tong 4 stays because it is present, and wan 2 because a target still needs it destroyed. Wan 1
  // is neither, and tong 5 has just a Collect target, which does not keep a kind in the pool.
  LevelManager::PruneKinds(all, {{M::tong, 4}}, targets);
  EXPECT_EQ(all, (std::vector<MahjongContent>{{M::tong, 4}, {M::wan, 2}}));

  // Everything gone and nothing needed: the last kind stays.
  std::vector<MahjongContent> few{{M::feng, 1}, {M::feng, 2}, {M::feng, 3}};
  LevelManager::PruneKinds(few, {}, {});
  EXPECT_EQ(few.size(), 1u);
}

TEST_F(LevelManagerTest, DestroyEventPrunesWhatBoardAndQueueNoLongerHold) {
  WriteLevel(1, R"({"row": 3, "col": 3, "starScores": [1, 2, 3], "tong": true, "tongNumberRange": [4, 6],
                    "targets": [{"type": "tong", "number": 6, "targetType": "Destroy", "targetCount": 3}]})");
  LevelManager* lm = Boot();
  ASSERT_TRUE(lm->LoadLevel());
  eng::Object* board = eng::Object::Create("Board", lm->object());
  lm->board = board;
  // tong 5 is on the board and about to be destroyed; tong 4 waits in the queue.
  Mahjong* dying = BuildPiece<Mahjong>(board, "t5");
  dying->mahjongTypes = MahjongTypes::tong;
  dying->number = 5;
  Mahjong* queued = BuildPiece<Mahjong>(lm->object(), "t4");
  queued->mahjongTypes = MahjongTypes::tong;
  queued->number = 4;
  MahjongsWrap wrap{{dying}};
  EventManager::Emit(events::kDestroyMahjongs, &wrap);
  EXPECT_EQ(Kinds(*lm), (std::vector<KindKey>{{MahjongTypes::tong, 4}, {MahjongTypes::tong, 6}}));

  // The board's own account, when it gives one, is what counts.
  lm->collectPresentKinds = [](std::vector<KindKey>& out) { out.push_back({MahjongTypes::tong, 6}); };
  // The callback now reports tong 6 alone. The queued tong 4 still hangs under the manager, but
  // the children are no longer counted, so it is pruned.
  EventManager::Emit(events::kDestroyMahjongs, &wrap);
  EXPECT_EQ(Kinds(*lm), (std::vector<KindKey>{{MahjongTypes::tong, 6}}));
}

TEST_F(LevelManagerTest, NoLevelAfterTheLastIsNeverLoaded) {
  WriteLevel(1, kFengWan);
  WriteLevel(2, kFengWan);
  LevelManager* lm = Boot();
  EXPECT_EQ(LevelManager::LastLevelNumber(), 2);
  std::vector<int> unavailable;
  lm->levelUnavailable.Add([&](int n) { unavailable.push_back(n); });
  lm->choice = LevelChoice::Number(2);
  ASSERT_TRUE(lm->LoadLevel());
  // Holding the level before the event lets the test check identity: a failed advance must leave
  // the very same level loaded, not a fresh copy of it.
  auto before = lm->currentLevel;
  EventManager::Emit(events::kNextLevel);
  EXPECT_EQ(unavailable, std::vector<int>{3});
  EXPECT_EQ(lm->choice.level, 2);  // restarting replays the last real level
  EXPECT_EQ(lm->currentLevel, before);
}

TEST_F(LevelManagerTest, BrokenLevelFileIsRefusedAndTheGameGoesOn) {
  WriteLevel(1, R"({"row": 3, "col": 3, "starScores": [1, 2], "wan": true})");
  LevelManager* lm = Boot();
  std::vector<std::string> errors;
  // The listener writes to a local vector, so it is removed by its id as soon as the load has been
  // tried, before that vector goes out of scope.
  int id = eng::Log::AddListener([&](eng::LogLevel l, const std::string& m) {
    if (l == eng::LogLevel::Error) errors.push_back(m);
  });
  int unavailable = 0;
  lm->levelUnavailable.Add([&](int) { ++unavailable; });
  EXPECT_FALSE(lm->LoadLevel());
  eng::Log::RemoveListener(id);
  EXPECT_EQ(lm->currentLevel, nullptr);
  EXPECT_EQ(unavailable, 1);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("1.json: starScores: needs at least 3 scores"), std::string::npos) << errors[0];
}

TEST(LevelManagerStatic, TabletDetectionAndCameraSize) {
  struct Case { const char* model; bool pad; };
  // Matching ignores case and leading spaces and must cope with text shorter than the prefix, such
  // as "ip" or an empty string.
  for (Case c : {Case{"iPad8,1", true}, Case{"  IPAD mini ", true}, Case{"iPhone12,1", false}, Case{"ip", false},
                 Case{"", false}, Case{"Linux x86_64 (box)", false}})
    EXPECT_EQ(LevelManager::IsPadModel(c.model), c.pad) << c.model;
  // 10 x 10 on a 9:16 phone: the width decides; on a tablet the height does.
  EXPECT_NEAR(LevelManager::CameraSize(10, 10, 540, 960, false), 1.14f * 11 * 960 / 540 * 0.5f, 1e-4);
  // Worked through: 2.22 + 14.8 = 17.02 units of height, times 1.4604462, halved, gives about
  // 12.43. The phone case above comes to about 11.15.
  EXPECT_NEAR(LevelManager::CameraSize(10, 10, 1536, 2048, true), (1.5f * 1.48f + 14.8f) * 1.4604462f * 0.5f, 1e-4);
}

TEST(Configs, CellCentresFollowTheBoardSize) {
  EXPECT_NEAR(Configs::CellCenter(0, 0, 10, 10).y, -6.66f, 1e-5);
  EXPECT_NEAR(Configs::CellCenter(0, 0, 10, 10).x, -5.13f, 1e-5);
  EXPECT_NEAR(Configs::CellCenter(9, 6, 10, 7).y, 6.66f, 1e-5);
  EXPECT_NEAR(Configs::CellCenter(9, 6, 10, 7).x, 3.42f, 1e-5);
}

}  // namespace
}  // namespace tf
