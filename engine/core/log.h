#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Warning, Error };

// The process-wide log sink: stderr and a log file in the data directory. Safe from any thread.
class Log {
 public:
  using Listener = std::function<void(LogLevel, const std::string& message)>;

  static void Info(std::string_view msg) { Write(LogLevel::Info, msg); }
  static void Warning(std::string_view msg) { Write(LogLevel::Warning, msg); }
  static void Error(std::string_view msg) { Write(LogLevel::Error, msg); }
  static void Write(LogLevel level, std::string_view msg);

  // Opens (appending) the log file; an empty path closes it.
  static bool SetFile(const std::string& path);  // false when the file cannot be opened
  // Lines below this level are not printed to stderr (the file and listeners get everything).
  static void SetStderrLevel(LogLevel level);
  // Listeners are called on the writing thread, under the sink's lock; keep them short.
  static int AddListener(Listener l);
  static void RemoveListener(int id);
  static const char* LevelName(LogLevel level);
  // The message without its rich-text colour tags, as the terminal and the log file get it
  // (listeners get the message as written).
  static std::string StripMarkup(std::string_view msg);
};

}  // namespace eng
