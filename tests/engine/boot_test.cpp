#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/boot/boot.h"
#include "engine/device/device.h"
#include "engine/resources/resources.h"
#include "engine/storage/prefs.h"
#include "engine/test_dirs.h"

TEST(Boot, CreateEngineMakesTheDataDirLogAndServices) {
  tftest::TempDir dir;
  eng::EngineOptions opt;
  opt.dataDir = dir / "data/nested";
  opt.assetDir = dir / "assets";
  dir.Write("assets/GameConfig.json", "{\"lives\": 5}");
  {
    auto engine = eng::CreateEngine(opt);
    EXPECT_EQ(engine->options().dataDir, opt.dataDir);
    ASSERT_TRUE(eng::Prefs().ok());
    eng::Prefs().SetInt("booted", 1);
    EXPECT_EQ((*eng::Res().LoadJson("GameConfig"))["lives"], 5);
    EXPECT_EQ(eng::DeviceInfo().dataDir(), opt.dataDir);
    EXPECT_EQ(eng::Prefs().GetString(eng::Device::kUniqueIdKey), eng::DeviceInfo().uniqueId());
    eng::Log::Info("boot test line");
    engine->RunFrames(2);
  }
  eng::Log::SetFile("");
  EXPECT_TRUE(std::filesystem::exists(opt.dataDir + "/prefs.db"));
  EXPECT_NE(tftest::ReadFileBytes(opt.dataDir + "/tilefall.log").find("boot test line"), std::string::npos);
  EXPECT_EQ(eng::PrefStore(opt.dataDir + "/prefs.db").GetInt("booted"), 1);

  // With no engine there is nothing to hand out, and saying so beats a null reference.
  EXPECT_THROW(eng::Prefs(), std::logic_error);
}

// A log folder of its own (the browser's, outside the stored data) takes the log; the data
// folder then holds only the player's files. One that cannot be made costs the log, not the saves.
TEST(Boot, TheLogCanLiveOutsideTheDataDirectory) {
  tftest::TempDir dir;
  dir.Write("file", "x");
  struct Case { std::string logDir; bool logged; };
  for (const Case& c : {Case{dir / "log", true}, Case{dir / "file/log", false}}) {
    SCOPED_TRACE(c.logDir);
    std::filesystem::remove_all(dir / "data");
    eng::EngineOptions opt;
    opt.dataDir = dir / "data";
    opt.logDir = c.logDir;
    {
      tftest::LogCapture errors(eng::LogLevel::Error);
      auto engine = eng::CreateEngine(opt);
      eng::Log::Info("line for the log folder");
      eng::Prefs().SetInt("saved", 1);
      EXPECT_EQ(errors.Contains("'" + c.logDir + "' is not usable"), !c.logged);
    }
    eng::Log::SetFile("");
    EXPECT_FALSE(std::filesystem::exists(dir / "data/tilefall.log"));
    EXPECT_EQ(eng::PrefStore(dir / "data/prefs.db").GetInt("saved"), 1);
    if (c.logged) EXPECT_NE(tftest::ReadFileBytes(c.logDir + "/tilefall.log").find("line for the log folder"), std::string::npos);
  }
}

TEST(Boot, AnOversizedLogIsRotatedAtStart) {
  tftest::TempDir dir;
  eng::EngineOptions opt;
  opt.dataDir = dir.path;
  const std::string old = "old line\n" + std::string(3 << 20, 'x');
  dir.Write("tilefall.log", old);
  {
    auto engine = eng::CreateEngine(opt);
    eng::Log::Info("fresh line");
  }
  eng::Log::SetFile("");
  EXPECT_EQ(tftest::ReadFileBytes(dir / "tilefall.log.1"), old);
  std::string now = tftest::ReadFileBytes(dir / "tilefall.log");
  EXPECT_NE(now.find("fresh line"), std::string::npos);
  EXPECT_LT(now.size(), 4096u);
}

// A data directory that is a file (or lies under one) leaves the game without storage: the
// log says so, and a log file that cannot be opened is named rather than silently dropped.
TEST(Boot, UnusableDataDirectoryOrLogFileIsReported) {
  tftest::TempDir dir;
  dir.Write("file", "x");
  dir.Write("data/tilefall.log/inside", "a folder where the log belongs");
  struct Case { std::string dataDir, said; };
  const Case cases[] = {{dir / "file", "is not usable"}, {dir / "file/below", "is not usable"},
                        {dir / "data", "cannot open '" + dir / "data/tilefall.log"}};
  for (const Case& c : cases) {
    tftest::LogCapture log(eng::LogLevel::Error);
    eng::EngineOptions opt;
    opt.dataDir = c.dataDir;
    auto engine = eng::CreateEngine(opt);
    EXPECT_TRUE(log.Contains(c.said)) << c.dataDir;
  }
  eng::Log::SetFile("");
}
