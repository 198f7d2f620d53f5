/*
 * Checks how the game gets its outside services and how two of the real sets behave. The first
 * test goes through the harness and its fakes; the others create a Platform directly, once
 * headless and once as desktop writing to a temporary directory. Failure is part of what is
 * checked: a service that can't do its work must say so, or quietly drop the report.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/services/vibration_controller.h"
#include "platform/platform.h"
#include "support/fakes/fake_platform.h"
#include "support/harness.h"

namespace tf {
namespace {

// Line ends are stripped, and a file that can't be opened gives an empty list, which then fails
// the comparison.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(PlatformTest, TheGameUsesTheServicesInstalledBeforeItStarts) {
  test::Harness h;  // installs fresh fakes, then registers the game, which keeps them
  test::FakePlatform& fakes = h.fakes();
  // Compares addresses, so the game must hold the very object the test scripts, not an equal one.
  EXPECT_EQ(Platform::Current()->adverts.get(), fakes.adverts.get());
  auto* v = eng::Object::Create("Vibration")->AddComponent<VibrationController>();
  h.Step();
  EXPECT_TRUE(v->MediumImpact());
  EXPECT_EQ(fakes.haptics->played, std::vector<HapticKind>{HapticKind::Medium});
}

TEST(PlatformTest, HeadlessServicesAnswerNotAvailableAndNeverClaimSuccess) {
  Platform p = Platform::Create(Platform::Kind::Headless, "");
  ASSERT_TRUE(p.haptics && p.adverts && p.analytics);
  EXPECT_FALSE(p.haptics->Play(HapticKind::Light));

  std::vector<std::string> notices;
  IAdverts::Notices n;
  n.loaded = [&](AdvertKind) { notices.push_back("loaded"); };
  n.loadFailed = [&](AdvertKind) { notices.push_back("loadFailed"); };
  n.displayFailed = [&](AdvertKind) { notices.push_back("displayFailed"); };
  n.hidden = [&](AdvertKind, bool rewarded) { notices.push_back(rewarded ? "rewarded" : "hidden"); };
  p.adverts->SetNotices(n);
  // Starts as true, so the check fails if the callback is never called or comes only after
  // Initialize returns.
  bool started = true;
  p.adverts->Initialize([&](bool ok) { started = ok; });
  EXPECT_FALSE(started);
  for (AdvertKind k : {AdvertKind::Interstitial, AdvertKind::Rewarded}) {
    p.adverts->Load(k);
    EXPECT_FALSE(p.adverts->IsReady(k));
    p.adverts->Show(k, "step-out");
  }
  // Each kind gives one failed load and one failed show, in that order. The loaded and hidden
  // handlers record as well, so a false success would add an entry.
  EXPECT_EQ(notices, (std::vector<std::string>{"loadFailed", "displayFailed", "loadFailed", "displayFailed"}));
  EXPECT_FALSE(p.adverts->SetBannerVisible(true));
  EXPECT_FALSE(p.adverts->SetMRecVisible(true));
}

TEST(PlatformTest, DesktopAnalyticsAppendOneJsonLinePerReportInTheDataDirectory) {
  test::TempDir dir;
  const std::string file = dir.path() + "/" + JsonLinesStatic::kFileName;
  {
    // The inner scope ends the first session before the next one opens the same directory.
    Platform p = Platform::Create(Platform::Kind::Desktop, dir.path());
    p.analytics->BeginStage("Mahjong", "0012");
    p.analytics->LogEvent("Stage_Mahjong_Begin", "stageId", "0012");
    p.analytics->LogEvent("Coin_Get_Num", "Num", 5);
  }
  // A later session adds to the same file.
  Platform::Create(Platform::Kind::Desktop, dir.path()).analytics->FailedStage("Mahjong", "0012", "step-out");
  // The number 5 is written bare, while the id stays quoted text and so keeps its leading zeros.
  EXPECT_EQ(Lines(file), (std::vector<std::string>{
                             R"({"stage":"begin","modeName":"Mahjong","stageId":"0012"})",
                             R"({"event":"Stage_Mahjong_Begin","parameters":{"stageId":"0012"}})",
                             R"({"event":"Coin_Get_Num","parameters":{"Num":5}})",
                             R"({"stage":"failed","modeName":"Mahjong","stageId":"0012","cause":"step-out"})",
                         }));
  // A file that cannot be written loses the reports, not the game.
  JsonLinesStatic nowhere(dir.path() + "/missing/dir/" + JsonLinesStatic::kFileName);
  // Reported twice, because the call after a failed write must be harmless as well.
  nowhere.LogEvent("Network_Login");
  nowhere.LogEvent("Network_Login");
}

}  // namespace
}  // namespace tf
