/*
 * These tests cover the system registry, the App singleton and the path from the start scene to
 * the scene the player lands on. The registry test builds its own SystemGroup, while the others
 * use the game fixture, whose engine must exist before the App or a scene is asked for.
 * StartFlowTest runs one body for five start scenes: it records the scene builds through the
 * sceneLoaded event, lets the flow settle, then compares build order, loaded scenes and the
 * models' values. Values that a model reads while it is built are put in storage before the App is
 * first used.
 */
#include "game/app/app.h"
#include "game/app/systems.h"
#include "game/meta/health_system.h"
#include "game/meta/reward_system.h"
#include "game/persistence/game_data_manager.h"
#include "game/persistence/player_data_storage.h"
#include "game/persistence/storage.h"
#include "game/scenes/basic_component.h"
#include "game/services/sdk_manager.h"
#include "game/game_fixture.h"

namespace tftest {
namespace {

// The counters belong to the test and are reached by pointer, so they can still be read after the
// group has destroyed the system or refused it.
struct Probe : tf::VarnelSystem {
  int* inits;
  int* destroys;
  Probe(int* i, int* d) : inits(i), destroys(d) {}
  void Init() override { ++*inits; }
  void Destroy() override { ++*destroys; }
};

TEST(SystemGroup, SecondRegistrationIsRefusedAndTheFirstStaysInitialisedOnce) {
  tf::SystemGroup group;
  int i1 = 0, d1 = 0, i2 = 0, d2 = 0;
  auto first = std::make_unique<Probe>(&i1, &d1);
  // Taken before the move below, which leaves `first` null.
  Probe* firstRaw = first.get();
  LogLines log(eng::LogLevel::Error);
  group.RegisterSystem(std::move(first));
  group.RegisterSystem(std::make_unique<Probe>(&i2, &d2));
  // The message carries the full type name, so renaming Probe or moving it to another namespace
  // changes the expected text.
  EXPECT_EQ(log.Count("System already registered: tftest::(anonymous namespace)::Probe"), 1);
  EXPECT_EQ(&group.GetSystem<Probe>(), firstRaw);
  EXPECT_EQ(i1, 1);
  EXPECT_EQ(i2, 0);

  group.UnregisterSystem<Probe>();
  EXPECT_EQ(d1, 1);
  // A missing system is an exception here, not a null result, so callers that are unsure must ask
  // HasSystem first.
  EXPECT_THROW(group.GetSystem<Probe>(), std::out_of_range);
  group.UnregisterSystem<Probe>();  // absent: nothing
  EXPECT_EQ(d1, 1);
}

class AppTest : public GameTest {};

TEST_F(AppTest, BuildingAppSeedsFromTheClockAndRegistersTheNineSystems) {
  LogLines log(eng::LogLevel::Info);
  // Set to 30 so that the 60 read further down can only come from building the App.
  engine->time().targetFrameRate = 30;
  // This call builds the App, so the log capture has to be in place before it.
  tf::App& app = tf::App::Instance();
  EXPECT_EQ(log.Count("App instantiate. seed:589"), 1);  // the clock's millisecond
  EXPECT_EQ(engine->random().seed(), 589u);
  EXPECT_EQ(engine->time().targetFrameRate, 60);
  EXPECT_TRUE(app.SystemGroup.HasSystem<tf::LocalUserSystem>());
  EXPECT_TRUE(app.SystemGroup.HasSystem<tf::StarChestSystem>());
  EXPECT_TRUE(app.SystemGroup.HasSystem<tf::LevelChestSystem>());
  EXPECT_TRUE(app.SystemGroup.HasSystem<tf::RewardSystem>());
  EXPECT_TRUE(app.SystemGroup.HasSystem<tf::HealthSystem>());
  EXPECT_TRUE(app.SystemGroup.HasSystem<tf::RatingSystem>());
  EXPECT_TRUE(app.SystemGroup.HasSystem<tf::CheckinSystem>());
  EXPECT_TRUE(app.SystemGroup.HasSystem<tf::CatSystem>());
  EXPECT_TRUE(app.SystemGroup.HasSystem<tf::UIGuideSystem>());
  EXPECT_TRUE(app.RemoteConfig.IsGameContinueEnable);
  EXPECT_EQ(app.Model.CurrentMaxLevel(), 1);
  // The constructor writes the level back through its setter, and marks the first start.
  EXPECT_EQ(tf::Storage::Instance().GetInt("CurrentMaxLevelKey", -1), 1);
  EXPECT_EQ(app.Model.FirstStartGameTimestamp, 1773480413);

  app.Dispose();
  EXPECT_EQ(log.Count("App destory."), 1);
  EXPECT_FALSE(tf::App::HasInstance());
}

TEST_F(AppTest, MaxLevelOnlyRisesAndIsStoredBeforeItIsAnnounced) {
  // Stored before the App is built, because the model takes its first level from storage.
  tf::Storage::Instance().SetInt("CurrentMaxLevelKey", 5);
  tf::AppModel& m = tf::App::Instance().Model;
  EXPECT_EQ(m.CurrentMaxLevel(), 5);
  std::vector<int> raised;
  int storedWhenRaised = 0;
  // The listener reads the store at the moment of the event. If the event were raised before the
  // write, it would still find 5 instead of 6.
  m.OnCurrentMaxLevelChanged.Add([&](int v) {
    raised.push_back(v);
    storedWhenRaised = tf::PlayerDataStorage::GetCurrentMaxLevel();
  });
  // A lower level (3) and the equal one (5) are both ignored without an event; 6 is the first that
  // counts.
  m.SetCurrentMaxLevel(3);
  m.SetCurrentMaxLevel(5);
  EXPECT_EQ(m.CurrentMaxLevel(), 5);
  EXPECT_TRUE(raised.empty());
  m.SetCurrentMaxLevel(6);
  EXPECT_EQ(raised, std::vector<int>{6});
  EXPECT_EQ(storedWhenRaised, 6);
}

// Runs frames until the flow has settled (the basic scene's starter is gone and nothing is pending).
void Settle(eng::Engine& e) {
  // Ten frames is a fixed allowance, not a check that the flow is done. A flow that needs more
  // frames needs a larger number here.
  for (int i = 0; i < 10; ++i) e.Step();
}

// Keeps the engine's own order, so comparing the result checks the order of the scenes as well as
// their names.
std::vector<std::string> LoadedNames(eng::Engine& e) {
  std::vector<std::string> out;
  for (eng::Scene* s : e.scenes().loaded()) out.push_back(s->name());
  return out;
}

// `start` is the scene handed to StartGame and may be empty; `endsOn` is the scene expected on top
// of the basic one.
struct FlowCase {
  std::string start;
  std::string endsOn;
};
// googletest finds this by argument type and uses it to print the parameter, so it must stay in
// the namespace of FlowCase.
void PrintTo(const FlowCase& c, std::ostream* os) { *os << "start '" << c.start << "'"; }

class StartFlowTest : public GameTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(StartFlowTest, BasicSceneAloneThenTheStartSceneOnTop) {
  const FlowCase& c = GetParam();
  // Written before the start so that the currency model picks it up; the Gem check below expects
  // the same 7.
  tf::SimulaterDataStorage::SetGemCount(7);
  std::vector<std::string> builds;
  // Added before StartGame, or the first build would go unrecorded.
  engine->scenes().sceneLoaded.Add([&](eng::Scene* s, eng::LoadSceneMode) { builds.push_back(s->name()); });

  // The level scene plays level 1; without it the level scene would go home.
  if (c.start == "Russion")
    WriteFile(assetDir + "/Levels/1.json",
              R"({"row": 3, "col": 3, "mahjongs": [".", ".", ".", ".", ".", ".", ".", ".", "."],
                  "fixLayer": [".", ".", ".", ".", ".", ".", ".", ".", "."], "wan": true,
                  "targets": [{"type": "wan", "number": 1, "targetType": "Destroy", "targetCount": 3}],
                  "starScores": [1, 2, 3]})");
  ASSERT_TRUE(tf::StartGame(*engine, c.start));
  Settle(*engine);

  // "HomeScene" expects HomeScene, BasicComponent, HomeScene: the start scene is built, gives way
  // to the basic scene and is built again. An empty start expects BasicComponent, LoadingScene,
  // and so does "BasicComponent", which is not listed twice.
  std::vector<std::string> expectBuilds;
  if (!c.start.empty()) expectBuilds.push_back(c.start);
  if (c.start != "BasicComponent") expectBuilds.push_back("BasicComponent");
  expectBuilds.push_back(c.endsOn);
  EXPECT_EQ(builds, expectBuilds);
  EXPECT_EQ(LoadedNames(*engine), (std::vector<std::string>{"DontDestroyOnLoad", "BasicComponent", c.endsOn}));

  tf::App& app = tf::App::Instance();
  EXPECT_TRUE(app.SceneManager.BasicSceneLoaded);
  EXPECT_EQ(tf::SceneManager::CurrentScene, c.endsOn);
  EXPECT_EQ(tf::SceneManager::PreviousScene, "BasicComponent");
  // The basic scene's managers survive; its starter has removed itself.
  eng::Scene* keep = engine->scenes().persistent();
  EXPECT_NE(keep->FindRoot("GameDataManager"), nullptr);
  EXPECT_EQ(keep->FindRoot("BasicComponent"), nullptr);
  EXPECT_TRUE(tf::SDKManager::HolderExists());
  EXPECT_EQ(app.CurrencyModel.Coin(), 300);
  EXPECT_EQ(app.CurrencyModel.Gem(), 7);
  EXPECT_EQ(app.CurrencyModel.CatCoin(), 0);
  ASSERT_NE(tf::GameDataManager::Instance(), nullptr);
  EXPECT_EQ(tf::GameDataManager::Instance()->gameObject()->name(), "GameDataManager");

  // The reloaded start scene does not start the flow again.
  builds.clear();
  // The listener is still attached and `builds` was just emptied, so a second round of the flow
  // would show up here.
  Settle(*engine);
  EXPECT_TRUE(builds.empty());
}

// Test names may not be empty, so the empty start is given the name "Empty".
INSTANTIATE_TEST_SUITE_P(Starts, StartFlowTest,
                         ::testing::Values(FlowCase{"LoadingScene", "LoadingScene"}, FlowCase{"HomeScene", "HomeScene"},
                                           FlowCase{"Russion", "Russion"}, FlowCase{"", "LoadingScene"},
                                           FlowCase{"BasicComponent", "LoadingScene"}),
                         [](const auto& info) { return info.param.start.empty() ? std::string("Empty") : info.param.start; });

TEST_F(AppTest, EmptyRememberedSceneLoadsTheLoadingScreenAndUnknownStartIsRefused) {
  // The constructor writes its argument to the static CurrentScene, which later becomes
  // PreviousScene.
  tf::SceneManager sm("Anything");
  EXPECT_EQ(tf::SceneManager::CurrentScene, "Anything");
  sm.BeforeBasicSceneName = "";
  sm.BasicSceneLoadComplete();
  EXPECT_EQ(sm.BeforeBasicSceneName, "LoadingScene");
  EXPECT_EQ(tf::SceneManager::CurrentScene, "LoadingScene");
  EXPECT_EQ(tf::SceneManager::PreviousScene, "Anything");
  // The names change at once, but the scene is looked up only after a frame has run.
  Frames(1);
  EXPECT_NE(engine->scenes().GetSceneByName("LoadingScene"), nullptr);

  LogLines log(eng::LogLevel::Error);
  EXPECT_FALSE(tf::StartGame(*engine, "NoSuchScene"));
  EXPECT_EQ(log.Count("NoSuchScene"), 1);
}

}  // namespace
}  // namespace tftest
