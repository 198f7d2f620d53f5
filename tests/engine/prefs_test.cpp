/*
 * Checks that a store of typed int, float and string values, kept in an SQLite file, survives
 * reopening, a killed process, damaged files and refused writes. Each test works in its own
 * temporary folder. The usual path is to write through one PrefStore, let its scope end, then open
 * another on the same path, because only a second store shows what reached the file rather than
 * what the first held in memory. States the setters cannot produce are made with raw bytes, direct
 * sqlite3 calls, a forked child or folder permissions. Captured log lines show whether a problem
 * was reported, and how often.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "engine/storage/prefs.h"
#include "engine/test_dirs.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;
using eng::PrefStore;

namespace {

// Returns full paths, so a result can be searched for directly in a log line. Names ending in -wal
// or -shm are SQLite's side files; counting them would make one store set aside look like several.
std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    bool journal = name.ends_with("-wal") || name.ends_with("-shm");
    if (name.rfind(prefix, 0) == 0 && !journal) out.push_back(e.path().string());
  }
  return out;
}

}  // namespace

TEST(PrefStore, TypesDefaultsHasAndDelete) {
  tftest::TempDir dir;
  PrefStore p(dir / "prefs.db");
  ASSERT_TRUE(p.ok());

  EXPECT_FALSE(p.HasKey("coins"));
  EXPECT_EQ(p.GetInt("coins", 7), 7);
  EXPECT_EQ(p.GetString("name", "none"), "none");

  p.SetInt("coins", 120);
  p.SetFloat("volume", 0.35f);
  p.SetString("name", "Mei");
  EXPECT_EQ(p.GetInt("coins"), 120);
  EXPECT_EQ(p.GetFloat("volume"), 0.35f);
  EXPECT_EQ(p.GetString("name"), "Mei");

  // Reading with the wrong type gives the caller's default, not a conversion.
  EXPECT_EQ(p.GetFloat("coins", -1.f), -1.f);
  // The default differs from anything a conversion could give: a store that turned 120 into text
  // would return "120", not "d".
  EXPECT_EQ(p.GetString("coins", "d"), "d");
  EXPECT_EQ(p.GetInt("name", -2), -2);

  // Setting with another type replaces the value.
  p.SetString("coins", "many");
  // A key holds one value of one type, so after the string is set the earlier 120 must not be
  // reachable through GetInt either.
  EXPECT_TRUE(p.HasKey("coins"));
  EXPECT_EQ(p.GetInt("coins", -3), -3);
  EXPECT_EQ(p.GetString("coins"), "many");

  p.DeleteKey("coins");
  p.DeleteKey("never-set");  // absent: nothing happens
  EXPECT_FALSE(p.HasKey("coins"));
  EXPECT_TRUE(p.HasKey("name"));

  p.DeleteAll();
  EXPECT_FALSE(p.HasKey("name"));
  EXPECT_FALSE(p.HasKey("volume"));
}

TEST(PrefStore, ReopenKeepsValuesTypesAndDeletions) {
  tftest::TempDir dir;
  // Far longer than a 4096-byte database page, so this value has to be spread over several pages
  // and joined again on reading.
  const std::string long_text(100000, 'x');
  {
    PrefStore p(dir / "prefs.db");
    p.SetInt("max", INT_MAX);
    p.SetInt("min", INT_MIN);
    // SQLite holds reals as 8-byte doubles. Widening a float to double and narrowing it back is
    // exact, which is why the checks after reopening compare with == and no tolerance.
    p.SetFloat("tenth", 0.1f);
    p.SetFloat("neg", -1234.5678f);
    p.SetString("empty", "");
    p.SetString("cjk", "\xe7\x8c\xab \xe9\xba\xbb\xe5\xb0\x86");
    p.SetString("long", long_text);
    // The second set must replace the stored type along with the value. If the int row survived
    // beside the float, GetInt would return 5 after reopening instead of its default -1.
    p.SetInt("retyped", 5);
    p.SetFloat("retyped", 2.5f);
    p.SetInt("gone", 1);
    p.DeleteKey("gone");
    p.SetInt("after-all", 1);
  }
  PrefStore p(dir / "prefs.db");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.GetInt("max"), INT_MAX);
  EXPECT_EQ(p.GetInt("min"), INT_MIN);
  EXPECT_EQ(p.GetFloat("tenth"), 0.1f);  // bit-exact through the file
  EXPECT_EQ(p.GetFloat("neg"), -1234.5678f);
  EXPECT_TRUE(p.HasKey("empty"));
  // The non-empty default tells a stored empty string from a missing key, which would give
  // "default".
  EXPECT_EQ(p.GetString("empty", "default"), "");
  EXPECT_EQ(p.GetString("cjk"), "\xe7\x8c\xab \xe9\xba\xbb\xe5\xb0\x86");
  EXPECT_EQ(p.GetString("long"), long_text);
  EXPECT_EQ(p.GetInt("retyped", -1), -1);
  EXPECT_EQ(p.GetFloat("retyped"), 2.5f);
  EXPECT_FALSE(p.HasKey("gone"));
  EXPECT_EQ(p.GetInt("after-all"), 1);
}

TEST(PrefStore, KeysAndValuesWithSqlCharactersAreStoredVerbatim) {
  tftest::TempDir dir;
  const std::vector<std::string> keys = {
      "plain",
      "it's",
      "\"quoted\"",
      "a; DROP TABLE prefs; --",
      "x'); DELETE FROM prefs; --",
      "100%_like",
      "",
      "PersistenceData_System.Int32_StarChest_NotDisplayInt",
  };
  {
    PrefStore p(dir / "prefs.db");
    // Each key stores the next key plus a quote, a double quote and a semicolon, and the last
    // wraps round to the first. "plain" therefore holds "it's" with that suffix. As the values
    // differ, a mix-up between keys shows as well as a lost one.
    for (size_t i = 0; i < keys.size(); ++i) p.SetString(keys[i], keys[(i + 1) % keys.size()] + "'\";");
  }
  PrefStore p(dir / "prefs.db");
  ASSERT_TRUE(p.ok());
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(p.GetString(keys[i], "<missing>"), keys[(i + 1) % keys.size()] + "'\";") << "key " << keys[i];
  // "a" and "x" are what would be left of two of the keys if they were cut at the semicolon or the
  // quote.
  EXPECT_FALSE(p.HasKey("a"));
  EXPECT_FALSE(p.HasKey("x"));
}

TEST(PrefStore, ProcessKilledRightAfterSetLosesNothing) {
  tftest::TempDir dir;
  const std::string path = dir / "prefs.db";
  {
    // This store is closed before the fork, because an SQLite connection must not be carried into
    // a child process. Its two keys give the child something to delete and something to overwrite.
    PrefStore p(path);
    p.SetInt("before", 1);
    p.SetString("overwritten", "old");
  }
  constexpr int kCount = 200;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child never returns into the test runner: it dies with no destructor run.
    PrefStore p(path);
    // Exit codes 3 and 4 tell the parent whether the store failed to open or the kill did not
    // happen. _exit skips destructors and exit handlers, so the child cannot run the parent's test
    // clean-up.
    if (!p.ok()) _exit(3);
    for (int i = 0; i < kCount; ++i) p.SetInt("n" + std::to_string(i), i * 3);
    p.SetFloat("ratio", 0.75f);
    p.DeleteKey("before");
    p.SetString("overwritten", "new");
    // SIGKILL cannot be caught, so nothing buffered inside the process can still be written. The
    // data survives only if each call had already handed its change to the system. This covers the
    // death of the process, not a power cut.
    raise(SIGKILL);
    _exit(4);
  }
  int status = 0;
  // Waiting first ensures the child is gone before the file is opened again, so the reads below
  // cannot race with its writes.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  ASSERT_EQ(WTERMSIG(status), SIGKILL);

  PrefStore p(path);
  ASSERT_TRUE(p.ok());
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(p.GetInt("n" + std::to_string(i), -1), i * 3) << i;
  EXPECT_EQ(p.GetFloat("ratio"), 0.75f);
  EXPECT_FALSE(p.HasKey("before"));
  EXPECT_EQ(p.GetString("overwritten"), "new");
}

TEST(PrefStore, CorruptFileIsKeptAsideAndAFreshStoreWorks) {
  std::string noise;
  // The bytes run 3, 10, 17 and so on, wrapping at 256, so the file does not begin with SQLite's
  // signature.
  for (int i = 0; i < 5000; ++i) noise += (char)(i * 7 + 3);
  std::string damagedHeader = "SQLite format 3";
  // The signature is 16 bytes including its terminating zero, which a string literal assignment
  // would drop. With 4080 filler bytes the file is exactly one 4096-byte page: the signature
  // matches, but the header fields after it make no sense.
  damagedHeader += '\0';
  damagedHeader += std::string(4080, '\x7f');
  // A real store whose second page was torn by a bad write.
  std::string tornPage;
  {
    tftest::TempDir scratch;
    {
      PrefStore p(scratch / "prefs.db");
      for (int i = 0; i < 400; ++i) p.SetString("key" + std::to_string(i), std::string(40, 'a' + i % 26));
    }
    tornPage = tftest::ReadFileBytes(scratch / "prefs.db");
    // Guarantees that the second page exists in full and has others after it, so the damage below
    // stays within the file.
    ASSERT_GT(tornPage.size(), 3u * 4096);
    // Overwrites offsets 4104 to 8191. The first page and the first eight bytes of the second stay
    // intact, so the file still starts like a proper database and the damage lies deeper than its
    // header.
    for (size_t i = 4096 + 8; i < 2 * 4096; ++i) tornPage[i] = (char)(i * 13);
  }
  const std::vector<std::pair<const char*, std::string>> junkFiles = {
      {"torn page", tornPage},
      {"noise", noise},
      {"short text", "hello"},
      {"zero-filled", std::string(4096, '\0')},
      {"damaged header", damagedHeader},
  };
  for (auto& [what, junk] : junkFiles) {
    SCOPED_TRACE(what);
    tftest::TempDir dir;
    const std::string path = dir / "prefs.db";
    // Twice, so the second broken file must not replace the first one kept aside.
    for (int round = 0; round < 2; ++round) {
      // In the second round this overwrites the working store left by the first, so the recovery
      // has to happen again with one kept file already present.
      dir.Write("prefs.db", junk);
      tftest::LogCapture log(eng::LogLevel::Error);
      {
        PrefStore p(path);
        ASSERT_TRUE(p.ok());
        EXPECT_FALSE(p.HasKey("anything"));
        p.SetInt("fresh", round + 1);
      }
      auto aside = FilesStartingWith(dir.path, "prefs.db.corrupt-");
      // One kept file after the first round and two after the second. The byte comparison below
      // then shows that both still hold the original junk.
      ASSERT_EQ(aside.size(), (size_t)round + 1);
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].find(path), std::string::npos) << log.lines[0];
      bool namesAside = false;
      for (auto& a : aside) namesAside |= log.lines[0].find(a) != std::string::npos;
      EXPECT_TRUE(namesAside) << log.lines[0];
      for (auto& a : aside) EXPECT_EQ(tftest::ReadFileBytes(a), junk);

      PrefStore again(path);
      EXPECT_EQ(again.GetInt("fresh"), round + 1);
    }
  }
}

// Rows an edited or damaged file holds that the setters never write: each is ignored with a
// word (the caller gets its default, not a wrapped or converted number), the rest are read, and
// the row stays in the file until the key is set again.
TEST(PrefStore, RowsTheSettersCannotHaveWrittenAreIgnoredWithAWarning) {
  tftest::TempDir dir;
  const std::string path = dir / "prefs.db";
  { PrefStore p(path); p.SetInt("good", 326); p.SetFloat("volume", 0.5f); p.SetString("when", "2026-12-24 07:38:34"); }
  // The columns are key, type tag and value, with tag 0 for int, 1 for float and 2 for string.
  // 2147483648 is one more than INT_MAX, so a plain cast would typically wrap it to a negative
  // number.
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"int beyond int", "INSERT INTO prefs VALUES ('coins', 0, 2147483648)"},
      {"int below int", "INSERT INTO prefs VALUES ('low', 0, -9223372036854775808)"},
      {"text as int", "INSERT INTO prefs VALUES ('text', 0, 'abc')"},
      {"null as int", "INSERT INTO prefs VALUES ('null', 0, NULL)"},
      {"real as int", "INSERT INTO prefs VALUES ('real', 0, 2.5)"},
      {"float beyond float", "INSERT INTO prefs VALUES ('huge', 1, 1e300)"},
      {"text as float", "INSERT INTO prefs VALUES ('ftext', 1, 'x')"},
      {"blob as string", "INSERT INTO prefs VALUES ('blob', 2, x'00ff')"},
      {"number as string", "INSERT INTO prefs VALUES ('num', 2, 12)"},
      {"unknown tag", "INSERT INTO prefs VALUES ('tag', 7, 1)"},
      {"text tag", "INSERT INTO prefs VALUES ('ttag', 'x', 1)"},
  };
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  for (auto& [what, sql] : rows) EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << what;
  sqlite3_close(db);

  tftest::LogCapture log(eng::LogLevel::Warning);
  {
    PrefStore p(path);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.GetInt("good"), 326);
    EXPECT_EQ(p.GetFloat("volume"), 0.5f);
    EXPECT_EQ(p.GetString("when"), "2026-12-24 07:38:34");
    for (const char* key : {"coins", "low", "text", "null", "real", "huge", "ftext", "blob", "num", "tag", "ttag"}) {
      SCOPED_TRACE(key);
      EXPECT_FALSE(p.HasKey(key));
      EXPECT_EQ(p.GetInt(key, 300), 300);
      bool named = false;
      // The quotes are part of the search, so a warning about 'ttag' or 'ftext' cannot pass for
      // one about 'tag' or 'text'.
      for (auto& l : log.lines) named |= l.find(std::string("'") + key + "'") != std::string::npos;
      EXPECT_TRUE(named);
    }
    // One line per bad row, eleven in all: the HasKey and GetInt calls in the loop must not repeat
    // the warning.
    EXPECT_EQ(log.lines.size(), rows.size());
    p.SetInt("coins", 12);
  }
  PrefStore again(path);
  EXPECT_EQ(again.GetInt("coins"), 12);
  EXPECT_FALSE(again.HasKey("text")) << "still there, still ignored";
}

TEST(PrefStore, UnopenableLocationKeepsWorkingInMemoryAndMovesNothing) {
  tftest::TempDir dir;
  // SQLite cannot open a directory as a database, and this must be told apart from a corrupt file,
  // which would be moved aside.
  fs::create_directories(dir / "prefs.db");  // a directory where the file should be
  tftest::LogCapture log(eng::LogLevel::Error);
  PrefStore p(dir / "prefs.db");
  EXPECT_FALSE(p.ok());
  EXPECT_TRUE(log.Contains(dir / "prefs.db"));
  EXPECT_TRUE(fs::is_directory(dir / "prefs.db"));
  EXPECT_TRUE(FilesStartingWith(dir.path, "prefs.db.corrupt-").empty());
  p.SetInt("k", 4);
  EXPECT_EQ(p.GetInt("k"), 4);
}

// A read-only folder: the stored values are still the player's; only the writes are refused,
// with one line, and the caller is told.
TEST(PrefStore, ReadOnlyFolderReadsStoredValuesAndRefusesOnlyTheWrites) {
  tftest::TempDir dir;
  {
    PrefStore p(dir / "prefs.db");
    p.SetInt("coins", 777);
    p.SetString("name", "Mei");
  }
  ASSERT_EQ(::chmod(dir.path.c_str(), 0555), 0);
  int rc = tftest::Unprivileged([&] {
    tftest::LogCapture log(eng::LogLevel::Error);
    PrefStore p(dir / "prefs.db");
    // ok() is false here although reading works, so callers need readOnly() to tell this state
    // from a store that has no file behind it.
    bool read = p.readOnly() && !p.ok() && p.GetInt("coins") == 777 && p.GetString("name") == "Mei";
    bool refused = !p.SetInt("coins", 5) && !p.SetString("name", "Li") && !p.DeleteKey("coins");
    bool once = log.lines.size() == 1 && log.Contains("can only be read");
    // The checks are combined into one returned result rather than asserted inside the lambda, so
    // this line is what shows which group failed.
    if (!read || !refused || !once) std::fprintf(stderr, "read %d refused %d once %d (%zu lines)\n", read, refused, once, log.lines.size());
    return read && refused && once;
  });
  ::chmod(dir.path.c_str(), 0755);
  EXPECT_EQ(rc, 0);
  // Opened after write permission is restored: 777 shows that the refused 5 and the refused
  // deletion never reached the file.
  EXPECT_EQ(PrefStore(dir / "prefs.db").GetInt("coins"), 777);
}

// A write that fails (here: another process holds the lock) tells the caller every time and
// logs once per kind; the value stays in memory, and the next write after it reaches the file.
TEST(PrefStore, FailedWritesAreReportedToCallersAndLoggedOncePerKind) {
  tftest::TempDir dir;
  PrefStore p(dir / "prefs.db");
  ASSERT_TRUE(p.SetInt("coins", 1));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &other), SQLITE_OK);
  // The second connection takes the write lock at once and keeps it until COMMIT, so writes
  // through p fail in the meantime.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  tftest::LogCapture log(eng::LogLevel::Error);
  EXPECT_FALSE(p.SetInt("coins", 2));
  EXPECT_FALSE(p.DeleteKey("coins"));
  // A failed set and a failed delete count as the same kind, so two refusals give one line.
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.Contains("kept for this session only"));
  // The delete returned false but still took effect in memory, so p and the file disagree at this
  // point.
  EXPECT_FALSE(p.HasKey("coins"));
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(p.SetInt("coins", 3));
  // A separate store reads the file itself, whereas p could answer 3 from memory even if the write
  // had been lost.
  EXPECT_EQ(PrefStore(dir / "prefs.db").GetInt("coins"), 3);
}
