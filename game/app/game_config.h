/*
 * Holds the game's configurable links, texts and numbers, each with a default, together with the
 * JSON binding that lets an asset replace them.
 */
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "game/core/singleton.h"

namespace tf {

// The game's configuration asset ("GameConfig"); the asset may override any default here.
struct GameConfig : ScriptableSingleton<GameConfig> {
  std::string RULPrivacyPolicy = "https://tilefall.example.org/privacy";
  std::string RULMainPage = "https://tilefall.example.org/";
  std::string RULTermsOfUse = "https://tilefall.example.org/terms";
  std::string publishUrl = "https://tilefall.example.org/download";
  std::string SupportEmail = "support@tilefall.example.org";
  std::string FeedbackSubject = "Tilefall feedback";
  std::string FeedbackBody = "Hello Tilefall team,";
  // Empty unless the asset sets it, in which case GetVersionInfo's text ends with the bare ".".
  std::string BundleVersionCode;
  std::string DebugUserString = "+ab1";
  int FreeTimeGiftGap = 3600;
  bool DebugObjectsOpen = false;
  int PhysicalPowerCycle = 3600;
  int CleanCycle = 7200;
  int HealthCycle = 7200;
  int MoodCycle = 7200;

  // Product name, "\t\n", the platform on Android, then version "." build code.
  static std::string GetVersionInfo();

  // A new field must also be named here, or JSON neither sets nor writes it. A missing key takes
  // the default above, but a present value of the wrong kind throws.
  NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(GameConfig, RULPrivacyPolicy, RULMainPage, RULTermsOfUse, publishUrl,
                                              SupportEmail, FeedbackSubject, FeedbackBody, BundleVersionCode,
                                              DebugUserString, FreeTimeGiftGap, DebugObjectsOpen, PhysicalPowerCycle,
                                              CleanCycle, HealthCycle, MoodCycle)
};

}  // namespace tf
