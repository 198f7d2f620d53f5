/*
 * Exercises how progress is stored and recovered: the save file's format, its defaults, damaged or
 * unreadable files, and a writer killed in the middle of its work. A typical test puts bytes at
 * the save path and then asks for the manager, whose first use after a start loads them. Restart()
 * gives a new process over the same directory, so what is read afterwards came from disk. Content
 * that does not parse is moved aside and a new game begins, while a file that cannot be read for
 * lack of permission stays put and blocks saving. Some tests call the loader directly with a path
 * and need no manager.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "game/core/data_formater.h"
#include "game/persistence/game_data_manager.h"
#include "game/persistence/game_static.h"
#include "game/persistence/persistence_data.h"
#include "game/persistence/player_data_storage.h"
#include "game/game_fixture.h"
#include "support/unprivileged.h"

namespace tftest {
namespace {

class GameDataTest : public GameTest {
 protected:
  // A manager woken in the basic scene's way (a named object), as the game has it.
  tf::GameDataManager* Manager() {
    // The first call after a start or Restart() loads the save, so a test must have its file in
    // place before calling. A pointer obtained before Restart() must not be used after it.
    if (auto* m = tf::GameDataManager::Instance()) return m;
    return nullptr;
  }
  std::string SavePath() const { return Data("gamesave.dat"); }
  // Matches by prefix because each file kept aside has its own ending after "broken-". Directory
  // order is unspecified, so callers rely on the number of entries, or on there being exactly one.
  std::vector<std::string> Aside() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dataDir))
      if (e.path().filename().string().rfind("gamesave.dat.broken-", 0) == 0) out.push_back(e.path().string());
    return out;
  }
};

TEST_F(GameDataTest, FirstStartHasTheDefaultsAndWritesNothing) {
  tf::GameDataManager* m = Manager();
  ASSERT_NE(m, nullptr);
  const tf::GameData& g = m->gameData;
  EXPECT_EQ(g.currentLevelIndex, 1);
  EXPECT_EQ(g.highestLevelIndex, 1);
  EXPECT_EQ(g.themeIndex, 1);
  EXPECT_EQ(g.gameMode, 1) << "tile theme 1 plays the Mahjong rules";
  EXPECT_EQ(g.themeBGIndex, 1);
  EXPECT_EQ(m->GetCurrentLevelIndex(), 1);
  // Advert times start at creation, in local ticks.
  int64_t now = tf::DataFormater::ToTicks(tf::DataFormater::Now());
  // Exact equality works because the game clock does not move between loading and this reading; no
  // frame is stepped.
  EXPECT_EQ(g.lastIntertialTime, now);
  EXPECT_EQ(g.lastRewardedTime, now);
  EXPECT_EQ(tf::DataFormater::FromTicks(now).Format(), "2026-03-14 10:26:53");
  // Loading alone must not create a save; the file appears with the first SaveData().
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
}

// Compares the whole text, so adding, renaming or reordering a field breaks it. Enums are stored
// as their numbers, which makes those numbers part of the format: here CatCoin is 6, UseBooster 2,
// Finished 1 and Hammer 1. The two times are ticks of 100 ns in local time; 639090808135890000 is
// 10:26:53.589 on 2026-03-14.
TEST_F(GameDataTest, SavedFileIsCompactJsonInTheDocumentedFieldOrder) {
  tf::GameDataManager* m = Manager();
  m->gameData.quests = {tf::Quest{3, tf::RewardType::CatCoin, tf::QuestType::UseBooster, tf::QuestStatus::Finished, 5,
                                  10, 10, "use_boosters", "2026-03-14 10:00:00"}};
  m->gameData.boosterData = {{tf::BoostType::Hammer, 2}};
  ASSERT_TRUE(m->SaveData());
  EXPECT_EQ(ReadFile(SavePath()),
            R"({"currentLevelIndex":1,"highestLevelIndex":1,"currentTaskIndex":0,"coin":0,"life":0,)"
            R"("disableShowNumberHit":false,"disableMusic":false,"disableSound":false,"disableVibrate":false,)"
            R"("quests":[{"ID":3,"rewardType":6,"questType":2,"status":1,"rewardCount":5,"targetCount":10,)"
            R"("finishedCount":10,"description":"use_boosters","date":"2026-03-14 10:00:00"}],)"
            R"("boosterData":[{"type":1,"count":2}],"themeIndex":1,"themeBGIndex":1,"selectedTheme":false,)"
            R"("lastIntertialLevel":0,"lastIntertialTime":639090808135890000,)"
            R"("lastRewardedTime":639090808135890000,"gameMode":1})");
}

TEST_F(GameDataTest, RoundTripKeepsEveryFieldWithQuestsAndBoostersInOrder) {
  tf::GameData& g = Manager()->gameData;
  g.currentLevelIndex = 7;
  g.highestLevelIndex = 9;
  g.currentTaskIndex = 4;
  g.disableMusic = g.disableVibrate = true;
  g.themeIndex = 3;
  g.themeBGIndex = 2;
  g.selectedTheme = true;
  g.lastIntertialLevel = 8;
  // Too large for a double to hold exactly: near this size doubles are 128 apart, so a detour
  // through floating point would lose the final 1.
  g.lastIntertialTime = 638000000000000001;
  // Theme 3 would give mode 2 if the save had none, so getting 1 back shows that the stored mode
  // won.
  g.gameMode = 1;
  // The IDs run down from 10 to 7 and the booster types below are out of numeric order too, so a
  // list sorted on the way through would not compare equal.
  for (int i = 0; i < 4; ++i)
    g.quests.push_back({10 - i, tf::RewardType(i), tf::QuestType(i % 3), tf::QuestStatus(i % 3), i, 2 * i, i / 2,
                        "q" + std::to_string(i), "2026-03-1" + std::to_string(i) + " 00:00:00"});
  g.boosterData = {{tf::BoostType::Hammer, 4}, {tf::BoostType::Bomb, 1}, {tf::BoostType::MissileV, 0}};
  // A copy, because g refers into the manager, which does not outlive the Restart() below.
  tf::GameData saved = g;
  ASSERT_TRUE(Manager()->SaveData());

  Restart();
  EXPECT_EQ(Manager()->gameData, saved);
}

TEST_F(GameDataTest, HandWrittenFileLoads) {
  WriteFile(SavePath(),
            R"({"currentLevelIndex":12,"highestLevelIndex":13,"currentTaskIndex":2,"coin":0,"life":0,)"
            R"("disableShowNumberHit":true,"disableMusic":false,"disableSound":true,"disableVibrate":false,)"
            R"("quests":[{"ID":1,"rewardType":0,"questType":0,"status":2,"rewardCount":50,"targetCount":3,)"
            R"("finishedCount":3,"description":"pass","date":"2026-03-13 08:00:00"},)"
            R"({"ID":2,"rewardType":5,"questType":1,"status":0,"rewardCount":1,"targetCount":9,)"
            R"("finishedCount":4,"description":"stars","date":""}],)"
            R"("boosterData":[{"type":7,"count":3},{"type":2,"count":0},{"type":3,"count":1},{"type":1,"count":5}],)"
            R"("themeIndex":2,"themeBGIndex":3,"selectedTheme":true,"lastIntertialLevel":11,)"
            R"("lastIntertialTime":639000000000000000,"lastRewardedTime":9223372036854775807,"gameMode":1})");
  const tf::GameData& g = Manager()->gameData;
  EXPECT_EQ(g.currentLevelIndex, 12);
  EXPECT_EQ(g.highestLevelIndex, 13);
  EXPECT_TRUE(g.disableShowNumberHit);
  EXPECT_TRUE(g.disableSound);
  EXPECT_FALSE(g.disableMusic);
  ASSERT_EQ(g.quests.size(), 2u);
  EXPECT_EQ(g.quests[0].status, tf::QuestStatus::Claimed);
  EXPECT_EQ(g.quests[1].rewardType, tf::RewardType::Booster_Hammer);
  EXPECT_EQ(g.quests[1].finishedCount, 4);
  ASSERT_EQ(g.boosterData.size(), 4u);
  // Type 7 is Bomb and type 1 is Hammer; the list keeps the file's order, with the entry of count
  // 0 still in it.
  EXPECT_EQ(g.boosterData[0], (tf::BoosterData{tf::BoostType::Bomb, 3}));
  EXPECT_EQ(g.boosterData[3], (tf::BoosterData{tf::BoostType::Hammer, 5}));
  EXPECT_EQ(g.lastIntertialTime, 639000000000000000);
  // The largest 64-bit value has to survive unchanged; one more would no longer fit.
  EXPECT_EQ(g.lastRewardedTime, INT64_MAX);
  EXPECT_EQ(g.gameMode, 1);
  EXPECT_TRUE(Aside().empty());
}

// Fields absent from the file keep the values a new game has, including an advert time of now. The
// booster list is different: it is present but empty, and is still replaced by the four defaults.
TEST_F(GameDataTest, MissingFieldsTakeDefaultsAndAnEmptyBoosterListIsRefilled) {
  WriteFile(SavePath(), R"({"highestLevelIndex":5,"boosterData":[]})");
  const tf::GameData& g = Manager()->gameData;
  EXPECT_EQ(g.highestLevelIndex, 5);
  EXPECT_EQ(g.currentLevelIndex, 1);
  EXPECT_EQ(g.gameMode, 1);
  EXPECT_EQ(g.lastRewardedTime, tf::DataFormater::ToTicks(tf::DataFormater::Now()));
  EXPECT_EQ(g.boosterData, tf::GameDataManager::DefaultBoosters());
  ASSERT_EQ(g.boosterData.size(), 4u);
  EXPECT_EQ(g.boosterData[0].type, tf::BoostType::Bomb);
  EXPECT_EQ(g.boosterData[3].type, tf::BoostType::Hammer);
}

// A save without a mode plays its tile theme's rules; a stored mode is read as it stands.
TEST_F(GameDataTest, TheGameModeFollowsTheTileThemeWhereTheSaveHasNone) {
  // The third file has neither theme nor mode: the theme defaults to 1, which gives mode 1. In the
  // last two the stored mode disagrees with what the theme might suggest and is kept.
  struct Case {
    const char* file;
    int mode;
  } cases[] = {{R"({"themeIndex":1})", 1},
               {R"({"themeIndex":3})", 2},
               {R"({"highestLevelIndex":9})", 1},
               {R"({"themeIndex":1,"gameMode":2})", 2},
               {R"({"themeIndex":2,"gameMode":1})", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(SavePath(), c.file);
    // Loads straight from the path, so each file is read afresh without a Restart() between cases.
    EXPECT_EQ(tf::GameDataManager::LoadGameData(SavePath()).gameMode, c.mode);
  }
}

TEST_F(GameDataTest, UnreadableFileIsKeptAsideAndANewGameStarts) {
  // One wrong value condemns the whole file: nothing is salvaged from the fields that did parse,
  // as the level checks below show for the first entry, whose level 4 is valid but must not be
  // used.
  const char* broken[] = {
      R"({"currentLevelIndex":4,"highestLevelIndex":)",           // cut short
      R"({"currentLevelIndex":"4"})",                            // wrong type
      R"({"disableMusic":1})",                                   // number for a boolean
      R"({"quests":[{"ID":1,"status":"done"}]})",                // wrong type inside a record
      R"({"boosterData":{"type":1}})",                           // object for a list
      R"([1,2,3])",                                              // not an object
      "\xff\xfe garbage",
      R"({"lastIntertialTime":99999999999999999999})",           // beyond 64 bits
      R"({"highestLevelIndex":18446744073709551615})",           // 2^64-1 once read as -1
  };
  for (const char* content : broken) {
    // Drops the manager of the previous round, so the next Manager() call loads the new content.
    // The files kept aside are then removed, which lets each round expect exactly one.
    Restart();
    for (auto& a : Aside()) std::filesystem::remove(a);
    WriteFile(SavePath(), content);
    LogLines log(eng::LogLevel::Error);
    tf::GameDataManager* m = Manager();
    ASSERT_NE(m, nullptr) << content;
    EXPECT_EQ(m->gameData.currentLevelIndex, 1) << content;
    EXPECT_EQ(m->gameData.highestLevelIndex, 1) << content;
    auto aside = Aside();
    ASSERT_EQ(aside.size(), 1u) << content;
    // The content is kept byte for byte, so the player's data can still be examined or repaired.
    EXPECT_EQ(ReadFile(aside[0]), content);
    EXPECT_FALSE(std::filesystem::exists(SavePath())) << content;
    // The name of the file kept aside begins with the save's own path, so a second error
    // mentioning either of them would raise this count.
    EXPECT_EQ(log.Count(SavePath()), 1) << content;
    EXPECT_EQ(log.Count(aside[0]), 1) << content;
  }
  // A second bad file does not overwrite the first one kept aside.
  Restart();
  // The file from the last round is still there and this one joins it, which makes two; a fixed
  // name for files kept aside would leave one.
  WriteFile(SavePath(), "second");
  Manager();
  EXPECT_EQ(Aside().size(), 2u);
}

// Odd things beside or instead of a good save: none may hang the start or cost the save.
TEST_F(GameDataTest, StrayTempNamesAndNonRegularFilesAreHandled) {
  const std::string good = R"({"currentLevelIndex":7,"highestLevelIndex":9})";
  WriteFile(SavePath(), good);
  // Numbers no process can have: beyond 64 bits, beyond pid_t, and 0 (kill() reads it as "my group").
  const std::vector<std::string> strays = {SavePath() + ".tmp-99999999999999999999", SavePath() + ".tmp-4294967297",
                                           SavePath() + ".tmp-0"};
  // A temp name ends in the process ID of its writer. 4294967297 is 2^32 + 1, which would turn
  // into 1 if cut to 32 bits, and process 1 is always running, so the stray would look as if it
  // were still in use.
  for (auto& s : strays) WriteFile(s, "{");
  Restart();
  EXPECT_EQ(Manager()->gameData.currentLevelIndex, 7);
  for (auto& s : strays) EXPECT_FALSE(std::filesystem::exists(s)) << s;
  // Sweeping the strays must leave the save itself as it was.
  EXPECT_EQ(ReadFile(SavePath()), good);

  // A named pipe (or a folder) where the save belongs is refused like a damaged file, at once.
  for (bool pipe : {true, false}) {
    Restart();
    // remove_all because the entry kept aside may be a folder, as may whatever stands at the save
    // path.
    for (auto& a : Aside()) std::filesystem::remove_all(a);
    std::filesystem::remove_all(SavePath());
    // Opening a pipe for reading blocks until a writer appears, so the loader has to find out the
    // file type without a blocking open, or the start would hang here.
    if (pipe) ASSERT_EQ(mkfifo(SavePath().c_str(), 0644), 0);
    else std::filesystem::create_directory(SavePath());
    LogLines log(eng::LogLevel::Error);
    EXPECT_EQ(Manager()->gameData.currentLevelIndex, 1);
    EXPECT_EQ(Aside().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    EXPECT_EQ(log.Count("not a regular file"), 1);
  }
}

// A save that cannot be read (permissions) is not damaged: it stays, and is never written over.
TEST_F(GameDataTest, UnreadableSaveStaysWhereItIsAndIsNotWrittenOver) {
  const std::string good = R"({"currentLevelIndex":7,"highestLevelIndex":9})";
  WriteFile(SavePath(), good);
  // Mode 0 does not stop root from reading, which is why the load below runs in an unprivileged
  // child.
  ASSERT_EQ(::chmod(SavePath().c_str(), 0), 0);
  ASSERT_EQ(::chmod(dataDir.c_str(), 0777), 0);  // the unprivileged child could move it
  Restart();
  // Failed expectations in a child process would not reach this one, so the outcome comes back as
  // the return code and the details go to stderr.
  int rc = Unprivileged([&] {
    LogLines log(eng::LogLevel::Error);
    tf::GameDataManager* m = Manager();
    bool fresh = m->gameData.currentLevelIndex == 1;
    // Gives the manager progress that differs from the file, so a save that went through would
    // show in the content compared at the end.
    m->gameData.currentLevelIndex = 3;
    // Both attempts must be refused, yet "Not saving" may be logged only once, so repeated saves
    // do not flood the log.
    bool refused = !m->SaveData() && !m->SaveData();
    bool said = log.Count("cannot be read") == 1 && log.Count("Not saving") == 1 && log.Count("new game") == 0;
    if (!fresh || !refused || !said) std::fprintf(stderr, "fresh %d refused %d said %d\n", fresh, refused, said);
    return fresh && refused && said;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadFile(SavePath()), good);
  EXPECT_TRUE(Aside().empty());
}

// A data folder that is a file: the save cannot be read there, and the log says so plainly.
TEST_F(GameDataTest, DataFolderThatIsAFileSaysSoAndStartsNoNewSave) {
  WriteFile(Data("notadir"), "x");
  LogLines log(eng::LogLevel::Error);
  bool keep = false;
  // The out parameter tells the caller that something at this path could not be read and must not
  // be written over. That differs from a plain missing file, which is an ordinary first start.
  tf::GameData g = tf::GameDataManager::LoadGameData(Data("notadir/gamesave.dat"), &keep);
  EXPECT_EQ(g.currentLevelIndex, 1);
  EXPECT_TRUE(keep);
  EXPECT_EQ(log.Count("Not a directory"), 1);
  EXPECT_EQ(log.Count("new game"), 0);
}

TEST_F(GameDataTest, PassLevelUnlocksTheNextLevelOnceAndIgnoresReplays) {
  tf::GameDataManager* m = Manager();
  m->gameData.highestLevelIndex = 3;
  std::vector<int> raised;
  m->OnLevelPassed.Add([&](int v) { raised.push_back(v); });

  // Passing level 5 unlocks 5 + 1 = 6, even though the highest was 3. The listener gets the new
  // highest level, not the one passed, and the save is written within the call.
  m->PassLevel(5);
  EXPECT_EQ(m->gameData.highestLevelIndex, 6);
  EXPECT_EQ(raised, std::vector<int>{6});
  EXPECT_EQ(tf::GameDataManager::LoadGameData(SavePath()).highestLevelIndex, 6);

  // With the file gone, a save made by a replay would show up as a new file.
  std::filesystem::remove(SavePath());
  // Replays: an earlier level, and the level just passed once more.
  for (int replayed : {2, 5}) {
    m->PassLevel(replayed);
    EXPECT_EQ(m->gameData.highestLevelIndex, 6) << replayed;
    EXPECT_EQ(raised.size(), 1u) << replayed;
    EXPECT_FALSE(std::filesystem::exists(SavePath())) << replayed;
  }
}

TEST_F(GameDataTest, BoosterCountsGoToTheFirstEntryOfTheirType) {
  tf::GameDataManager* m = Manager();
  m->gameData.boosterData = {{tf::BoostType::Bomb, 1}, {tf::BoostType::MissileH, 0}, {tf::BoostType::Bomb, 9}};
  m->AddBoosterCountByType(tf::BoostType::Hammer, 2);
  // There is no Hammer entry, so nothing is added and nothing is written.
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  EXPECT_EQ(m->gameData.boosterData[0].count, 1);

  m->AddBoosterCountByType(tf::BoostType::Bomb, 2);
  // Only the first Bomb entry grows, 1 + 2 = 3; the second keeps its 9. The change is saved at
  // once, unlike a direct edit of gameData.
  EXPECT_EQ(m->gameData.boosterData[0].count, 3);
  EXPECT_EQ(m->gameData.boosterData[2].count, 9);
  EXPECT_EQ(tf::GameDataManager::LoadGameData(SavePath()).boosterData, m->gameData.boosterData);
}

// Fills the separate stores (launch counters, app model, player and currency storage, a single
// stored value, the save file) and reads them all back after one restart.
TEST_F(GameDataTest, RestartKeepsEveryStoredValue) {
  tf::App& app = tf::App::Instance();
  app.GameStatic.GameLaunch();
  app.GameStatic.AddPassLevelNum();
  app.GameStatic.AddBackHomeTime();
  app.GameStatic.SetFirstLoginTime(1773400000);
  app.Model.SetCurrentMaxLevel(8);
  // Kept as a plain value, since the app it came from is replaced by the restart.
  int firstStart = app.Model.FirstStartGameTimestamp;
  tf::PlayerDataStorage::SetLevelStars(3, 2);
  tf::PlayerDataStorage::SetFirstLogin();
  tf::SimulaterDataStorage::SetCoinCount(120);
  tf::SimulaterDataStorage::SetGemCount(4);
  tf::SimulaterDataStorage::SetCatCoinCount(6);
  tf::SimulaterDataStorage::SetHealthCount(2);
  tf::SimulaterDataStorage::SetLastHealthRefreshTime(*tf::DataFormater::ParseDateTime("2026-03-14 09:00:00"));
  tf::PersistenceData<int>("StarChest_NotDisplayInt", 0).SetValue(1);
  tf::GameDataManager* m = Manager();
  tf::Quest q1, q2;
  q1.ID = 1;
  q2.ID = 2;
  m->SetQuest({q1, q2});
  m->gameData.themeIndex = 4;
  // The theme was set directly in memory, so it needs this call to reach the file.
  ASSERT_TRUE(m->SaveData());

  Restart();
  // More than a day passes, so a value that was wrongly derived from the current time or reset
  // daily would differ below.
  engine->clock().AdvanceHours(30);
  tf::App& again = tf::App::Instance();
  // Still 1: restarting does not count as a launch by itself, only GameLaunch() does.
  EXPECT_EQ(again.GameStatic.GameLaunchCount, 1);
  EXPECT_EQ(again.GameStatic.PassLevelNum, 1);
  EXPECT_EQ(again.GameStatic.BackHomeTime, 1);
  EXPECT_EQ(again.GameStatic.FirstLoginTime, 1773400000);
  EXPECT_EQ(again.Model.CurrentMaxLevel(), 8);
  EXPECT_EQ(again.Model.FirstStartGameTimestamp, firstStart);
  EXPECT_EQ(tf::PlayerDataStorage::GetLevelStars(3), 2);
  EXPECT_FALSE(tf::PlayerDataStorage::IsFirstLogin());
  EXPECT_EQ(tf::SimulaterDataStorage::GetCoinCount(), 120);
  // Written as gems and read as diamonds: both names reach the same stored number.
  EXPECT_EQ(tf::SimulaterDataStorage::GetDiamondCount(), 4);
  EXPECT_EQ(tf::SimulaterDataStorage::CatCoinCount(), 6);
  // Still 2 after 30 hours, as reading the stored count does not add the lives that time would
  // have refilled.
  EXPECT_EQ(tf::SimulaterDataStorage::GetHealthCount(), 2);
  EXPECT_EQ(tf::SimulaterDataStorage::LastHealthRefreshTime().Format(), "2026-03-14 09:00:00");
  EXPECT_EQ(tf::PersistenceData<int>("StarChest_NotDisplayInt", 0).Value(), 1);
  tf::GameDataManager* m2 = Manager();
  ASSERT_EQ(m2->GetQuest().size(), 2u);
  EXPECT_EQ(m2->GetQuest()[1].ID, 2);
  EXPECT_EQ(m2->gameData.themeIndex, 4);
}

TEST_F(GameDataTest, SmallFileHelpersRoundTripAndRefuseGarbage) {
  tf::BoosterData b{tf::BoostType::MissileV, 3};
  // A missing file gives an empty result, and so does one of the wrong shape further down, which
  // also logs one error with its full path. The bare name is resolved inside the data directory.
  EXPECT_FALSE(tf::GameDataManager::Load<tf::BoosterData>("extra.json").has_value());
  ASSERT_TRUE(tf::GameDataManager::Save(b, "extra.json"));
  EXPECT_EQ(ReadFile(Data("extra.json")), R"({"type":3,"count":3})");
  EXPECT_EQ(tf::GameDataManager::Load<tf::BoosterData>("extra.json"), b);
  WriteFile(Data("extra.json"), R"({"type":"three"})");
  LogLines log(eng::LogLevel::Error);
  EXPECT_FALSE(tf::GameDataManager::Load<tf::BoosterData>("extra.json").has_value());
  EXPECT_EQ(log.Count(Data("extra.json")), 1);
}

// A writer killed at any moment leaves a whole file: the old one or the new one.
TEST_F(GameDataTest, KilledWriterLeavesAReadableFile) {
  const std::string path = SavePath();
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  // The child saves without end and sends one byte for each finished save. It leaves by _exit or
  // by being killed, so it never returns into the test framework or runs the parent's exit
  // handlers.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipefd[0]);
    tf::GameData g;
    for (int i = 0;; ++i) {
      g.currentLevelIndex = i;
      // The list grows from 1 to 200 entries and then drops back to 1, so file lengths keep
      // changing and the tail of a longer save left behind a shorter one would not parse.
      g.quests.resize(1 + i % 200, tf::Quest{i, {}, {}, {}, 0, 0, 0, std::string(64, 'q'), "2026-03-14 10:00:00"});
      nlohmann::ordered_json j = g;
      if (!tf::SaveFile::WriteAtomic(path, j.dump())) _exit(2);
      char c = 1;
      if (write(pipefd[1], &c, 1) != 1) _exit(3);
    }
  }
  // Without closing its own write end the parent would never see end of file, and the read below
  // would block forever if the child died early.
  close(pipefd[1]);
  char buf[64];
  int got = 0;
  // 300 saves go past i = 200, where the file shrinks sharply.
  while (got < 300) {
    ssize_t n = read(pipefd[0], buf, sizeof buf);
    if (n <= 0) break;
    got += (int)n;
  }
  // No handshake here: the kill can land at any point of a later save, including between writing
  // the temp file and putting it in place.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(pipefd[0]);
  ASSERT_GE(got, 300) << "the writer stopped early";

  tf::GameData g = tf::GameData::New();
  nlohmann::json::parse(ReadFile(path)).get_to(g);  // throws on a torn file
  // 300 bytes mean that saves 0 to 299 were finished, so an older index would be a lost save.
  EXPECT_GE(g.currentLevelIndex, 299);
  // Ties the two fields of one save together: index 305 must come with 1 + 105 = 106 quests, so a
  // mix of two saves would fail.
  EXPECT_EQ((int)g.quests.size(), 1 + g.currentLevelIndex % 200);

  // The next start loads it and sweeps away what the dead writer may have left half done.
  std::string leftover = path + ".tmp-" + std::to_string(pid);
  // Written by hand because the kill may have left no temp file. The name carries the ID of the
  // writer just reaped, so its owner is gone and the sweep may remove it.
  WriteFile(leftover, "{\"currentLevel");
  EXPECT_EQ(Manager()->gameData.currentLevelIndex, g.currentLevelIndex);
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(Aside().empty());
}

}  // namespace
}  // namespace tftest
