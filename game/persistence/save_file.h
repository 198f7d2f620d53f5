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
  struct ReadResult {
    enum Status {
      Ok,
      Missing,     // no such file: a first start
      NotRegular,  // a pipe, a device, a folder: never opened for reading, treated as damaged
      Unreadable,  // there but not readable (permissions, I/O, a data folder that is a file)
    } status = Missing;
    std::string text;
    std::string error;  // why, when Unreadable or NotRegular
  };
  // Reads the whole file without ever blocking on something that is not a plain file.
  static ReadResult Read(const std::string& path);
  static bool Exists(const std::string& path);
  // Removes temporary files beside `path` left by writers that were killed mid-save, and
  // those whose number can name no process at all.
  static int RemoveStaleTemps(const std::string& path);
  // Moves a damaged file to "<path>.broken-<n>" and returns that name (empty on failure).
  static std::string KeepAside(const std::string& path);
  // True when `digits` (a process number written in a file name) names no running process.
  static bool ProcessGone(const std::string& digits);
};

}  // namespace tf
