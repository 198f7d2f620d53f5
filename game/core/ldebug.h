#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "game/core/singleton.h"

namespace tf {

// Switches the debug log; the asset "LogSwitcher" may turn it off.
struct LogSwitcher : ScriptableSingleton<LogSwitcher> {
  bool Open = true;
  NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(LogSwitcher, Open)
};

// The game's debug log onto the engine's log sink, with coloured titles for the console.
class LDebug {
 public:
  static void Log(const std::string& text);
  static void Log(const std::string& title, const std::string& text);
  static void LogError(const std::string& title, const std::string& text);
  static void LogWarning(const std::string& title, const std::string& text);
};

}  // namespace tf
