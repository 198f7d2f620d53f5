/*
 * Runs the built tilefall executable through the shell and looks only at its exit code: 0 for help
 * and for runs that finish, 2 for arguments it refuses.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/harness.h"

namespace {

int RunProgram(const std::string& args) {
  std::string cmd = std::string(TILEFALL_BINARY_DIR) + "/tilefall " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  // std::system returns a wait status, so an exit code of 2 has to be unpacked before comparing.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ProgramTest, HeadlessRunAndBadFlags) {
  tf::test::TempDir dir;
  EXPECT_EQ(RunProgram("--headless --frames 120 --data-dir " + dir.path()), 0);
  EXPECT_EQ(RunProgram("--help"), 0);
  EXPECT_EQ(RunProgram("--no-such-flag"), 2);
  EXPECT_EQ(RunProgram("--headless --frames nine"), 2);
  EXPECT_EQ(RunProgram("--headless --frames 10 --lang zh-tw --data-dir " + dir.path()), 0);
  EXPECT_EQ(RunProgram("--headless --frames 10 --lang xx --data-dir " + dir.path()), 2);
}
