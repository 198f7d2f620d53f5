/*
 * Checks three kinds of shared instance: a plain singleton, a component that acts as the single
 * manager of its type, and configuration objects filled from JSON assets. In each case the first
 * access creates or finds the instance, later ones return it, and the tests look at what happens
 * when it is disposed, destroyed or unloaded. Small types defined here count their hooks, so that
 * a hook run twice or not at all shows up. The instances are static and outlive a test, so they
 * have to be released before the next one.
 */
#include <atomic>
#include <thread>

#include "game/core/singleton.h"
#include "game/game_fixture.h"

namespace tftest {
namespace {

class Counter : public tf::Singleton<Counter> {
 public:
  // The counters are static because they must outlast the instances they count, and atomic because
  // the first access may come from several threads.
  static inline std::atomic<int> built{0}, disposed{0};
  int serial;

 protected:
  void OnDispose() override { ++disposed; }

 private:
  // The constructor is private, so the base needs friendship to build the instance. Without it the
  // type would not compile as a singleton.
  friend class tf::Singleton<Counter>;
  Counter() : serial(++built) {}
};

struct PublicCtor {
  PublicCtor() = default;
};
// Checks the trait at compile time, once for a type it must accept and once for one it must
// refuse.
static_assert(tf::kHasNonPublicConstructor<Counter>);
static_assert(!tf::kHasNonPublicConstructor<PublicCtor>, "a public constructor must be refused");

TEST(Singleton, ThreadsShareOneInstanceAndDisposeMakesANewOne) {
  Counter* seen[8] = {};
  std::vector<std::thread> threads;
  // Each thread writes its own slot and the slots are read after the joins, so the test adds no
  // race of its own. Had two threads built an instance, the addresses would differ.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = &Counter::Instance(); });
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
  int firstSerial = Counter::Instance().serial;
  int disposedBefore = Counter::disposed;

  Counter::Instance().Dispose();
  EXPECT_EQ(Counter::disposed, disposedBefore + 1);
  // The serial tells the new object from the old one even if it is placed at the same address.
  EXPECT_EQ(Counter::Instance().serial, firstSerial + 1);
  // Leaves no instance behind for later tests.
  Counter::Instance().Dispose();
}

class Manager : public tf::MonoSingleton<Manager> {
 public:
  int wakes = 0;

 protected:
  void HandleWake() override { ++wakes; }
};

class MonoSingletonTest : public GameTest {};

TEST_F(MonoSingletonTest, MissingManagerIsCreatedOnceAsTempInstanceWokenOnce) {
  LogLines log;
  Manager* m = Manager::Instance();
  ASSERT_NE(m, nullptr);
  // The name contains the full type name, namespaces included, so moving or renaming Manager
  // changes the expected text here and in the log line below.
  EXPECT_EQ(m->gameObject()->name(), "Temp Instance of tftest::(anonymous namespace)::Manager");
  EXPECT_EQ(log.Count("No instance of tftest::(anonymous namespace)::Manager, a temporary one is created."), 1);
  EXPECT_EQ(m->wakes, 1);
  EXPECT_EQ(Manager::Instance(), m);
  EXPECT_TRUE(Manager::IsInited());
}

TEST_F(MonoSingletonTest, SceneCopyIsTheInstanceAndASecondCopyIsIgnored) {
  engine->scenes().Register("Two", [](eng::Scene&) {
    eng::Object::Create("A")->AddComponent<Manager>();
    eng::Object::Create("B")->AddComponent<Manager>();
  });
  engine->scenes().LoadScene("Two");
  Frames(1);
  Manager* m = Manager::Instance();
  ASSERT_NE(m, nullptr);
  // The copy on A is picked and woken once. B exists but stays unwoken until it becomes the
  // instance.
  EXPECT_EQ(m->gameObject()->name(), "A");
  EXPECT_EQ(m->wakes, 1);
  Manager* other = m->gameObject()->scene()->FindRoot("B")->GetComponent<Manager>();
  EXPECT_EQ(other->wakes, 0);

  // Once its object is gone, the next access takes the surviving copy.
  eng::Object::Destroy(m->gameObject());
  Frames(1);
  EXPECT_EQ(Manager::Instance(), other);
  EXPECT_EQ(other->wakes, 1);
}

TEST_F(MonoSingletonTest, AfterQuitInstanceIsNullWithAnError) {
  Manager* m = Manager::Instance();
  ASSERT_NE(m, nullptr);
  // Once quitting is announced, the existing manager is no longer handed out, so callers running
  // during shutdown must be ready for null.
  engine->NotifyQuit();
  LogLines log(eng::LogLevel::Error);
  EXPECT_EQ(Manager::Instance(), nullptr);
  EXPECT_EQ(log.Count("Trying to get monosigleton when application is quitting"), 1);
}

// A config group: records by id.
struct Record : tf::IConfig {
  int id = 0;
  std::string name;
  int ID() const override { return id; }
};
// The id is required and at() throws without it, while a missing name becomes empty.
void from_json(const nlohmann::json& j, Record& r) {
  r.id = j.at("id").get<int>();
  r.name = j.value("name", "");
}
struct RecordConfig : tf::ScriptableConfigGroup<Record, RecordConfig> {
  // Counts OnCreate, which runs when no asset was found and not when the group was read from one.
  int created = 0;

 protected:
  void OnCreate() override { ++created; }
};

struct SwitchConfig : tf::ScriptableSingleton<SwitchConfig> {
  int level = 4;
  std::string label = "plain";
  int loaded = 0;
  // A key missing from the JSON keeps the member's default. loaded is not listed, so the asset
  // cannot set it.
  NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(SwitchConfig, level, label)

 protected:
  void HandleLoaded() override { ++loaded; }
};

class ConfigAssetTest : public GameTest {
 protected:
  // Unloads the static instances so that a later test reads its own asset instead of the values
  // cached here.
  void TearDown() override {
    RecordConfig::Unload();
    SwitchConfig::Unload();
    GameTest::TearDown();
  }
};

TEST_F(ConfigAssetTest, GroupMapsFirstOfDuplicatesAndReportsNullAndDuplicateOnEveryAccess) {
  WriteFile(Asset("RecordConfig.json"),
            R"({"_configs":[{"id":1,"name":"one"},{"id":2,"name":"two"},{"id":2,"name":"again"},null]})");
  LogLines log(eng::LogLevel::Error);
  RecordConfig& c = RecordConfig::Instance();
  // The null entry keeps its place in All(), which is why the message below names it by index, 3
  // counted from zero. Of the two records with id 2 the first one stays in the map.
  EXPECT_EQ(c.All().size(), 4u);
  ASSERT_NE(c.GetConfigByID(1), nullptr);
  ASSERT_NE(c.GetConfigByID(2), nullptr);
  EXPECT_EQ(c.GetConfigByID(2)->name, "two");
  Record* r = nullptr;
  EXPECT_FALSE(c.TryGetConfigByID(3, r));
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(log.Count("config with same ID: 2"), 1);
  EXPECT_EQ(log.Count("ScriptableConfigGroup [RecordConfig]'s 3 item is null."), 1);
  EXPECT_EQ(c.created, 0);
  RecordConfig::Instance();  // the map is rebuilt on each access
  EXPECT_EQ(log.Count("config with same ID: 2"), 2);
}

TEST_F(ConfigAssetTest, MissingGroupIsEmptyWithWarningAndOnCreate) {
  LogLines log;
  RecordConfig& c = RecordConfig::Instance();
  EXPECT_TRUE(c.All().empty());
  EXPECT_EQ(c.created, 1);
  EXPECT_EQ(log.Count("No instance of RecordConfig found, using default values"), 1);
}

TEST_F(ConfigAssetTest, MissingGameConfigUsesTheTypeDefaults) {
  LogLines log;
  tf::GameConfig& g = tf::GameConfig::Instance();
  EXPECT_EQ(log.Count("No instance of GameConfig found, using default values"), 1);
  EXPECT_EQ(g.DebugUserString, "+ab1");
  EXPECT_EQ(g.FreeTimeGiftGap, 3600);
  EXPECT_FALSE(g.DebugObjectsOpen);
  EXPECT_EQ(g.PhysicalPowerCycle, 3600);
  EXPECT_EQ(g.CleanCycle, 7200);
  EXPECT_EQ(g.HealthCycle, 7200);
  EXPECT_EQ(g.MoodCycle, 7200);
  EXPECT_EQ(&tf::GameConfig::Instance(), &g);
  std::string version = tf::GameConfig::GetVersionInfo();
  EXPECT_EQ(version.rfind("Tilefall\t\n", 0), 0u) << version;
  EXPECT_EQ(version.back(), '.') << version;  // no build code without the asset
}

// Reads the shipped file directly, without engine or resource cache. A value of the wrong type
// would make get_to throw.
TEST(GameConfigAsset, ShippedAssetReadsCleanly) {
  std::string text = ReadFile(std::string(TILEFALL_TEST_ASSET_DIR) + "/GameConfig.json");
  ASSERT_FALSE(text.empty());
  tf::GameConfig g;
  EXPECT_NO_THROW(nlohmann::json::parse(text).get_to(g));
  EXPECT_EQ(g.DebugUserString, "+ab1");
  EXPECT_FALSE(g.BundleVersionCode.empty());
}

TEST_F(ConfigAssetTest, AssetOverridesOnlyWhatItNamesAndABrokenOneFallsBack) {
  WriteFile(Asset("SwitchConfig.json"), R"({"level": 9})");
  SwitchConfig& s = SwitchConfig::Instance();
  EXPECT_EQ(s.level, 9);
  EXPECT_EQ(s.label, "plain");
  EXPECT_EQ(s.loaded, 1);

  SwitchConfig::Unload();
  // Unloading drops the object, but the resource cache may still hold the old text, so both are
  // cleared before the changed file is read.
  engine->Service<eng::Resources>()->ClearCache();
  WriteFile(Asset("SwitchConfig.json"), R"({"level": "high"})");
  LogLines log(eng::LogLevel::Error);
  SwitchConfig& b = SwitchConfig::Instance();
  // A value of the wrong type costs one error and brings back the defaults. HandleLoaded still
  // runs, so loaded is 1 here too.
  EXPECT_EQ(b.level, 4);
  EXPECT_EQ(b.loaded, 1);
  EXPECT_EQ(log.Count("SwitchConfig"), 1);
}

}  // namespace
}  // namespace tftest
