/*
 * Builds one log line from a colour tag, the title and the text, and hands it to the engine's log
 * while LogSwitcher's Open is true.
 */
#include "game/core/ldebug.h"

namespace tf {
namespace {
bool Enabled() {
  try {
    // The first use loads the switch asset, so this call can fail; logging then counts as on.
    return LogSwitcher::Instance().Open;
  } catch (...) {
    return true;  // logging never throws
  }
}
void Write(eng::LogLevel level, const char* tag, const std::string& title, const std::string& text) {
  if (!Enabled()) return;
  try {
    eng::Log::Write(level, std::string(tag) + title + ":</color> " + text);
  } catch (...) {
  }
}
}  // namespace

void LDebug::Log(const std::string& text) { Log("Varnel", text); }
void LDebug::Log(const std::string& title, const std::string& text) {
  Write(eng::LogLevel::Info, "<color=00FF2FF>", title, text);
}
void LDebug::LogError(const std::string& title, const std::string& text) {
  Write(eng::LogLevel::Error, "<color=00FF2FF>", title, text);
}
void LDebug::LogWarning(const std::string& title, const std::string& text) {
  Write(eng::LogLevel::Warning, "<color=FFF700>", title, text);
}

}  // namespace tf
