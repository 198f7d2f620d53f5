#include <sys/wait.h>

#include <cstdlib>

#include "game/meta/meta_fixture.h"
#include "support/harness.h"

namespace tftest {
namespace {

// The real program over a data directory, in a zone one hour east of UTC like the fixture's clock.
int RunGame(const std::string& dataDir, const std::string& env, const std::string& args) {
  std::string cmd = "TZ=UTC-1 " + env + " " + std::string(TILEFALL_BINARY_DIR) +
                    "/tilefall --headless --frames 5 --scene HomeScene --data-dir " + dataDir + " " + args +
                    " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StartTimeProgramTest : public MetaTest {
 protected:
  // The first start the program recorded in a fresh data directory (Unix seconds), -1 if none.
  int64_t FirstStartOfARun(const std::string& env, const std::string& args) {
    tf::test::TempDir dir;
    if (RunGame(dir.path(), env, args) != 0) return -1;
    Shutdown();
    std::string keep = dataDir;
    dataDir = dir.path();
    Boot();
    int64_t first = tf::Storage::Instance().GetInt("FirstStartGameKey", -1);
    Shutdown();
    dataDir = keep;
    Boot();
    return first;
  }
};

// 2026-03-14 10:44:00 at UTC+1 is 1773481440; the program's clock runs on from there, so its
// first start is recorded within a few seconds of it.
TEST_F(StartTimeProgramTest, TheProgramsWallClockStartsAtTheGivenTime) {
  int64_t flag = FirstStartOfARun("", "--now \"2026-03-14 10:44:00\"");
  EXPECT_GE(flag, 1773481440);
  EXPECT_LE(flag, 1773481440 + 10);
  int64_t env = FirstStartOfARun("TILEFALL_NOW='2026-03-14 10:44:00'", "");
  EXPECT_GE(env, 1773481440);
  EXPECT_LE(env, 1773481440 + 10);
  tf::test::TempDir dir;
  EXPECT_EQ(RunGame(dir.path(), "TILEFALL_NOW='2026-03-14 25:00:00'", ""), 2);
  EXPECT_EQ(RunGame(dir.path(), "", "--now yesterday"), 2);
}

}  // namespace
}  // namespace tftest
