/*
 * Checks the key-value store together with the typed wrappers over it. Values go in through a
 * wrapper and are read back by raw key, or the other way round, so the key spelling and the stored
 * form are pinned as well as the value. Restart() separates what was saved from what was held only
 * in memory. Logs are captured where a bad value must be reported, and the fixed starting clock
 * makes the expected times exact.
 */
#include "game/core/data_formater.h"
#include "game/persistence/game_static.h"
#include "game/persistence/persistence_data.h"
#include "game/persistence/player_data_storage.h"
#include "game/persistence/storage.h"
#include "engine/test_dirs.h"
#include "game/game_fixture.h"

namespace tftest {
namespace {

class StorageTest : public GameTest {
 protected:
  tf::Storage& store = tf::Storage::Instance();
};

// The type name is part of the key, so an int and a bool both called "K" are separate entries. A
// changed spelling would leave values saved under the old key unread.
TEST_F(StorageTest, FullKeysSpellTheSavedDataTypeNames) {
  EXPECT_EQ(tf::PersistenceData<int>("StarChest_NotDisplayInt", 0).FullKey(),
            "PersistenceData_System.Int32_StarChest_NotDisplayInt");
  EXPECT_EQ(tf::PersistenceData<bool>("K", false).FullKey(), "PersistenceData_System.Boolean_K");
  EXPECT_EQ(tf::PersistenceData<std::string>("K", "").FullKey(), "PersistenceData_System.String_K");
  EXPECT_EQ(tf::PersistenceData<float>("K", 0.f).FullKey(), "PersistenceData_System.Single_K");

  tf::PersistenceData<int> flag("StarChest_NotDisplayInt", 0);
  flag.SetValue(1);
  // The fallback of -1 means a 1 here can only come from a write under exactly this key.
  EXPECT_EQ(store.GetInt("PersistenceData_System.Int32_StarChest_NotDisplayInt", -1), 1);
}

TEST_F(StorageTest, DefaultIsNotWrittenAndAnAssignedValueSurvivesARestart) {
  {
    tf::PersistenceData<int> x("X", 7);
    EXPECT_EQ(x.Value(), 7);
    EXPECT_FALSE(store.HasKey("PersistenceData_System.Int32_X"));
    // Zero differs from the default of 7, so reading 0 after the restart shows that a stored zero
    // is not taken for a missing value.
    x.SetValue(0);
  }
  tf::PersistenceData<std::string>("Name", "").SetValue("Mei");
  tf::PersistenceData<float>("Volume", 1.f).SetValue(0.25f);
  tf::PersistenceData<bool>("Muted", true).SetValue(false);
  Restart();
  // Each default given here differs from the saved value, so a lost entry would show up as the
  // default.
  EXPECT_EQ(tf::PersistenceData<int>("X", 7).Value(), 0);
  EXPECT_EQ(tf::PersistenceData<std::string>("Name", "?").Value(), "Mei");
  EXPECT_FLOAT_EQ(tf::PersistenceData<float>("Volume", 1.f).Value(), 0.25f);
  EXPECT_FALSE(tf::PersistenceData<bool>("Muted", true).Value());
}

TEST_F(StorageTest, BoolsReadAnyNonZeroAsTrue) {
  store.SetInt("PersistenceData_System.Boolean_B", 5);
  EXPECT_TRUE(tf::PersistenceData<bool>("B", false).Value());
  store.SetInt("Plain", 5);
  EXPECT_TRUE(store.GetBool("Plain", false));
  EXPECT_TRUE(store.GetBool("Absent", true));
  store.SetBool("Plain", false);
  // False is stored as the integer 0 and the key stays; a removed key would give -1.
  EXPECT_EQ(store.GetInt("Plain", -1), 0);
}

TEST_F(StorageTest, EveryAssignmentWritesAndRaisesEvenWhenUnchanged) {
  tf::PersistenceData<int> x("X", 0);
  std::vector<int> seen;
  x.OnValueChange.Add([&](int v) { seen.push_back(v); });
  x.SetValue(3);
  store.SetInt(x.FullKey(), 99);  // someone else writes meanwhile
  // The wrapper already holds 3, but the store holds 99. Skipping the write as unchanged would
  // leave the 99 in place.
  x.SetValue(3);
  EXPECT_EQ(seen, (std::vector<int>{3, 3}));
  EXPECT_EQ(store.GetInt(x.FullKey()), 3);
}

TEST_F(StorageTest, UnsupportedTypeIsReportedAndKeptInMemoryOnly) {
  // The capture must start before the wrapper is made, because the constructor is what reports the
  // type.
  LogLines log(eng::LogLevel::Error);
  tf::PersistenceData<double> d("D", 1.5);
  EXPECT_EQ(log.Count(" is not support type."), 1);
  d.SetValue(2.5);
  EXPECT_EQ(d.Value(), 2.5);
  EXPECT_FALSE(store.HasKey(d.FullKey()));
}

TEST(TemporaryData, RaisesOnlyOnRealChangesAndSetIsSilent) {
  tf::TemporaryData<int> t;
  std::vector<std::pair<int, int>> seen;
  t.OnValueChange.Add([&](int a, int b) { seen.emplace_back(a, b); });
  // A new int starts at 0, so this raises nothing. The next call raises (0, 4), the repeated 4
  // raises nothing, and Set(9) changes the value without telling listeners.
  t.SetValue(0);
  t.SetValue(4);
  t.SetValue(4);
  t.Set(9);
  EXPECT_EQ(t.Value(), 9);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 4}}));
}

TEST_F(StorageTest, DeleteKeyOnAnAbsentKeyDoesNothing) {
  store.SetInt("Keep", 1);
  store.DeleteKey("Absent");
  EXPECT_FALSE(store.HasKey("Absent"));
  EXPECT_EQ(store.GetInt("Keep"), 1);
  store.DeleteKey("Keep");
  EXPECT_FALSE(store.HasKey("Keep"));
}

TEST_F(StorageTest, FreshInstallDefaults) {
  EXPECT_EQ(tf::SimulaterDataStorage::GetCoinCount(), 300);
  EXPECT_EQ(tf::SimulaterDataStorage::GetDiamondCount(), 0);
  EXPECT_EQ(tf::SimulaterDataStorage::CatCoinCount(), 0);
  EXPECT_EQ(tf::SimulaterDataStorage::GetHealthCount(), 5);
  EXPECT_EQ(tf::PlayerDataStorage::GetCurrentMaxLevel(), 1);
  EXPECT_TRUE(tf::PlayerDataStorage::IsFirstLogin());
  EXPECT_EQ(tf::PlayerDataStorage::GetUserType(), 0);
  EXPECT_EQ(tf::PlayerDataStorage::GetLevelStars(12), 0);
}

// Counts below what the game can store come from an edited or damaged store; they read as the
// lowest the game knows, with a word, and the store is left as it is until the next change.
TEST_F(StorageTest, CountsBelowTheirLowestReadAsTheLowest) {
  struct Case {
    const char* key;
    int (*read)();
    int stored, read_as;
  };
  // The first value is the lowest int, written as a subtraction because 2147483648 does not fit an
  // int literal. Zero is a valid number of lives but is below the lowest level, which is 1.
  const Case cases[] = {
      {"CoinCountKey", &tf::SimulaterDataStorage::GetCoinCount, -2147483647 - 1, 0},
      {"DiamondCountKey", &tf::SimulaterDataStorage::GetDiamondCount, -1, 0},
      {"CatCoinCountKey", &tf::SimulaterDataStorage::CatCoinCount, -7, 0},
      {"HealthCountKey", &tf::SimulaterDataStorage::GetHealthCount, -5, 0},
      {"CurrentMaxLevelKey", &tf::PlayerDataStorage::GetCurrentMaxLevel, -999999, 1},
      {"CurrentMaxLevelKey", &tf::PlayerDataStorage::GetCurrentMaxLevel, 0, 1},
      {"HealthCountKey", &tf::SimulaterDataStorage::GetHealthCount, 0, 0},
      {"CoinCountKey", &tf::SimulaterDataStorage::GetCoinCount, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
    store.SetInt(c.key, c.stored);
    // Opened after the write, so only the read's own warning is counted: one when the value was
    // raised, none when it was read as stored.
    LogCapture log(eng::LogLevel::Warning);
    EXPECT_EQ(c.read(), c.read_as);
    EXPECT_EQ(log.lines.size(), c.stored == c.read_as ? 0u : 1u);
    EXPECT_EQ(store.GetInt(c.key), c.stored);
  }
}

TEST_F(StorageTest, LevelStarsUnderTheirKeyNeverGoDown) {
  tf::PlayerDataStorage::SetLevelStars(4, 3);
  tf::PlayerDataStorage::SetLevelStars(4, 2);
  EXPECT_EQ(tf::PlayerDataStorage::GetLevelStars(4), 3);
  EXPECT_EQ(store.GetInt("LevelStarKey_4"), 3);
  tf::PlayerDataStorage::SetLevelStars(12, 1);
  EXPECT_EQ(store.GetInt("LevelStarKey_12"), 1);
}

TEST_F(StorageTest, FirstStartIsWrittenOnFirstReadAndStaysPut) {
  EXPECT_FALSE(store.HasKey("FirstStartGameKey"));
  int first = tf::PlayerDataStorage::GetFirstStartGameTimestamp();
  // This is 09:26:53 UTC on 2026-03-14, one hour behind the local 10:26:53 that the refill time
  // test expects.
  EXPECT_EQ(first, 1773480413);
  EXPECT_TRUE(store.HasKey("FirstStartGameKey"));
  // The clock moves on both sides of the restart, so taking the time afresh on the later read
  // would give another number.
  engine->clock().AdvanceDays(3);
  Restart();
  engine->clock().AdvanceDays(5);
  EXPECT_EQ(tf::PlayerDataStorage::GetFirstStartGameTimestamp(), first);
}

TEST_F(StorageTest, LaunchesAreCountedAcrossRestarts) {
  {
    tf::GameStatic g;
    // Making the object only loads the count; GameLaunch() is what adds one.
    EXPECT_EQ(g.GameLaunchCount, 0);
    EXPECT_TRUE(g.IsFirstLoginTimeUnset());
    g.GameLaunch();
    EXPECT_EQ(g.GameLaunchCount, 1);
    EXPECT_TRUE(g.IsFirstLaunch());
  }
  Restart();
  tf::GameStatic g;
  g.GameLaunch();
  EXPECT_EQ(g.GameLaunchCount, 2);
  EXPECT_FALSE(g.IsFirstLaunch());
  EXPECT_TRUE(g.FirstEnterHome);
}

TEST_F(StorageTest, UnreadableRefillTimeIsReplacedByNow) {
  // The second value has the right shape but names month 13, so matching the pattern is not enough
  // to accept it.
  for (const char* bad : {"no date at all", "2026-13-01 00:00:00", ""}) {
    store.SetString("HealthRefreshTimeKey", bad);
    eng::LocalDateTime t = tf::SimulaterDataStorage::LastHealthRefreshTime();
    EXPECT_EQ(t.Format(), "2026-03-14 10:26:53") << bad;
    EXPECT_EQ(store.GetString("HealthRefreshTimeKey"), "2026-03-14 10:26:53") << bad;
  }
  store.DeleteKey("HealthRefreshTimeKey");
  // Two minutes on, a missing key must give 10:28:53, which tells a fresh reading of the clock
  // from the time written in the loop.
  engine->clock().AdvanceMinutes(2);
  EXPECT_EQ(tf::SimulaterDataStorage::LastHealthRefreshTime().Format(), "2026-03-14 10:28:53");
  tf::SimulaterDataStorage::SetLastHealthRefreshTime(*tf::DataFormater::ParseDateTime("2026-01-02 03:04:05"));
  EXPECT_EQ(tf::SimulaterDataStorage::LastHealthRefreshTime().Format(), "2026-01-02 03:04:05");
}

}  // namespace
}  // namespace tftest
