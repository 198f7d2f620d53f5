#pragma once
#include <optional>
#include <string>

namespace tf {

// Whole-file reads and crash-safe writes for the game's save files.
class SaveFile {
 public:
  // Writes a temporary file beside `path`, flushes it to disk and renames it over `path`, so a
  // crash leaves the old file or the new one. False (logged) on failure; the old file is kept.
  static bool WriteAtomic(const std::string& path, const std::string& content);
  // nullopt when the file does not exist; `error` is set when it exists but cannot be read.
  static std::optional<std::string> Read(const std::string& path, std::string* error = nullptr);
  static bool Exists(const std::string& path);
  // Removes temporary files beside `path` left by writers that were killed mid-save.
  static int RemoveStaleTemps(const std::string& path);
  // Moves a damaged file to "<path>.broken-<n>" and returns that name (empty on failure).
  static std::string KeepAside(const std::string& path);
};

}  // namespace tf
