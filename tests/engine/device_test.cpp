/*
 * Tests what the device reports about itself (a stored id, language, reachability, version) and
 * where the game's data folder goes. Parsing is tested on plain strings and route tables given as
 * text, so those results do not depend on the machine. Tests that need environment variables
 * change the real ones through a guard that restores them when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/device/device.h"
#include "engine/storage/prefs.h"
#include "engine/test_dirs.h"

using eng::Device;
using eng::Reachability;

namespace {

// Sets environment variables for one test and puts the old values back.
bool Matches(const std::string& s, const char* allowed, size_t length = 0) {
  // Length 0 accepts any length, but an empty string never matches, so a missing id cannot pass
  // the character test.
  if (s.empty() || (length && s.size() != length)) return false;
  return s.find_first_not_of(allowed) == std::string::npos;
}

// Keeps the value a variable had before each Set, with nullopt for one that was unset, so the
// destructor can tell an empty variable from an absent one.
struct EnvGuard {
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  void Set(const std::string& name, const char* value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer getenv returned. A null new value removes the variable.
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name.c_str(), value, 1);
    else
      unsetenv(name.c_str());
  }
  ~EnvGuard() {
    // Undone backwards, so a variable set several times in one test, as XDG_DATA_HOME is below,
    // ends up with the value saved first.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
  }
};

}  // namespace

TEST(Device, UniqueIdIsMadeOnceAndSurvivesAReopen) {
  tftest::TempDir dir;
  std::string id;
  {
    // The block closes this store before the same file is opened again, so the id compared
    // afterwards has to come from the file.
    eng::PrefStore prefs(dir / "prefs.db");
    Device d(dir.path, &prefs);
    id = d.uniqueId();
    EXPECT_TRUE(Matches(id, "0123456789abcdef", 32)) << id;
    EXPECT_EQ(d.uniqueId(), id);
    EXPECT_EQ(prefs.GetString(Device::kUniqueIdKey), id);
  }
  eng::PrefStore prefs(dir / "prefs.db");
  EXPECT_EQ(Device(dir.path, &prefs).uniqueId(), id);

  tftest::TempDir other;
  eng::PrefStore otherPrefs(other / "prefs.db");
  // A fresh folder and store give another id, which shows that it is not a constant of the machine
  // or the build.
  EXPECT_NE(Device(other.path, &otherPrefs).uniqueId(), id);
}

TEST(Device, LanguageComesFromTheFirstSetLocaleVariable) {
  struct Case {
    const char* value;
    const char* code;
  };
  // Two letters before the end or a separator make a code, put in lower case: FR_fr gives fr.
  // Three letters (fil), a digit (e1) and the C and POSIX locales give no code.
  for (Case c : std::initializer_list<Case>{{"zh_CN.UTF-8", "zh"}, {"en_US", "en"}, {"de", "de"},
                                             {"pt_BR.utf8@euro", "pt"}, {"FR_fr", "fr"}, {"ja-JP", "ja"},
                                             {"C", ""}, {"POSIX", ""}, {"C.UTF-8", ""}, {"", ""}, {"fil_PH", ""},
                                             {"e1_XX", ""}})
    EXPECT_EQ(Device::ParseLanguage(c.value), c.code) << "'" << c.value << "'";

  struct EnvCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
  };
  // LC_ALL goes before LC_MESSAGES, and that before LANG. An empty variable is passed over, but C
  // counts as set and ends the search: the last row gives the default en, not the ko from LANG.
  for (EnvCase c : std::initializer_list<EnvCase>{{nullptr, nullptr, nullptr, "en"},
                                                  {nullptr, nullptr, "ko_KR.UTF-8", "ko"},
                                                  {nullptr, "es_ES", "ko_KR", "es"},
                                                  {"it_IT", "es_ES", "ko_KR", "it"},
                                                  {"", "", "ru_RU", "ru"},
                                                  {"C", nullptr, "ko_KR", "en"}}) {
    // Made inside the loop, so one row's variables are put back before the next row sets its own.
    EnvGuard env;
    env.Set("LC_ALL", c.lcAll);
    env.Set("LC_MESSAGES", c.lcMessages);
    env.Set("LANG", c.lang);
    Device d("", nullptr);
    EXPECT_EQ(d.language(), c.expected) << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-")
                                        << " " << (c.lang ? c.lang : "-");
    d.OverrideLanguage("zh");
    EXPECT_EQ(d.language(), "zh");
  }
}

TEST(Device, ReachabilityFollowsDefaultRoutesOnInterfacesThatAreUp) {
  const std::string header =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  // The destination and mask are those of a subnet; a default route has zeros in both, so this row
  // alone must not count as a connection.
  const std::string lanOnly = "eth0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  const std::string ethDefault = "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
  // A point-to-point link needs no gateway, so a zero gateway must not rule the route out.
  const std::string pppDefault = "ppp0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n";
  const std::string v6Default =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "fe800000000000000000000000000001 00000400 00000001 00000000 00000003  wlan0\n";
  // The destination is all zeros here too, so only the later columns, such as the flags and the
  // interface lo, tell this entry from a usable default route.
  const std::string v6Reject =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";
  // Link state is passed in as a function, so a row can take an interface down without touching
  // the machine.
  auto allUp = [](const std::string&) { return true; };
  auto noneUp = [](const std::string&) { return false; };
  auto onlyPpp = [](const std::string& i) { return i == "ppp0"; };

  struct Case {
    const char* name;
    std::string v4, v6;
    std::function<bool(const std::string&)> up;
    Reachability expected;
  };
  // A local link wins over a mobile one when both are up, although ppp0 is listed first and has
  // the lower metric, 0 against 100. With eth0 down the answer falls back to the carrier.
  const std::vector<Case> cases = {
      {"nothing", "", "", allUp, Reachability::NotReachable},
      {"local subnet only", header + lanOnly, "", allUp, Reachability::NotReachable},
      {"default route", header + lanOnly + ethDefault, "", allUp, Reachability::ViaLocalArea},
      {"default route, link down", header + ethDefault, "", noneUp, Reachability::NotReachable},
      {"mobile link", header + pppDefault, "", allUp, Reachability::ViaCarrier},
      {"mobile and wired", header + pppDefault + ethDefault, "", allUp, Reachability::ViaLocalArea},
      {"wired down, mobile up", header + pppDefault + ethDefault, "", onlyPpp, Reachability::ViaCarrier},
      {"ipv6 only", header, v6Default, allUp, Reachability::ViaLocalArea},
      {"ipv6 reject route", header, v6Reject, allUp, Reachability::NotReachable},
      {"garbage", "not\na route table\n\t\t\n", "zz\n", allUp, Reachability::NotReachable},
  };
  for (auto& c : cases) EXPECT_EQ(Device::ReachabilityFromRoutes(c.v4, c.v6, c.up), c.expected) << c.name;

  Device d("", nullptr);
  d.OverrideReachability(Reachability::ViaCarrier);
  EXPECT_EQ(d.reachability(), Reachability::ViaCarrier);
  // NotReachable is an override like the others and replaces the earlier one; it does not clear
  // it.
  d.OverrideReachability(Reachability::NotReachable);
  EXPECT_EQ(d.reachability(), Reachability::NotReachable);
}

TEST(Device, VersionIsTheProjectVersion) {
  Device d("", nullptr);
  const std::string v = d.version();
  EXPECT_TRUE(Matches(v, "0123456789.")) << v;
  EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 2) << v;
  EXPECT_NE(v, "0.0.0") << "the build's version did not reach the device";
  EXPECT_EQ(d.productName(), "Tilefall");
}

TEST(DataDir, DefaultFollowsXdgThenHome) {
  EnvGuard env;
  env.Set("HOME", "/home/player");
  env.Set("XDG_DATA_HOME", "/data/xdg");
  EXPECT_EQ(eng::DefaultDataDir(), "/data/xdg/tilefall");
  // A relative path is treated as if the variable were unset, so both this case and the removed
  // variable fall back to the folder under HOME.
  env.Set("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(eng::DefaultDataDir(), "/home/player/.local/share/tilefall");
  env.Set("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(eng::DefaultDataDir(), "/home/player/.local/share/tilefall");
}

TEST(DataDir, EnsureDirectoryMakesNestedFoldersAndRefusesAFile) {
  tftest::TempDir dir;
  EXPECT_TRUE(eng::EnsureDirectory(dir / "a/b/c"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  // A folder that already exists is a success, so callers need not look first.
  EXPECT_TRUE(eng::EnsureDirectory(dir / "a/b/c"));
  dir.Write("file", "x");
  tftest::LogCapture log(eng::LogLevel::Error);
  // A plain file in the way fails both as the target and as a parent, with one logged error for
  // each call.
  EXPECT_FALSE(eng::EnsureDirectory(dir / "file"));
  EXPECT_FALSE(eng::EnsureDirectory(dir / "file/sub"));
  EXPECT_EQ(log.lines.size(), 2u);
}
