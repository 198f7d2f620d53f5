#pragma once
#include <memory>
#include <optional>
#include <string>

namespace eng {

// The key-value preference store (int, float, string), kept in SQLite in the data directory
// and written through on every set, so a killed process loses nothing. A key holds one value;
// setting it with another type replaces it. Reading with the wrong type gives the default.
class PrefStore {
 public:
  // Opens (creating) the store file; on a corrupt file, it is moved aside with a logged error
  // and a fresh store is started. A file that can be read but not written (a read-only
  // folder) gives its values, and the writes are refused with one logged line.
  explicit PrefStore(const std::string& path);
  ~PrefStore();
  bool ok() const;        // every change is written to the file
  bool readOnly() const;  // the stored values were read, but changes stay in memory

  // The setters and deletes keep the value in memory and return false when it did not reach
  // the file; each kind of failure is logged once.
  bool SetInt(const std::string& key, int value);
  bool SetFloat(const std::string& key, float value);
  bool SetString(const std::string& key, const std::string& value);
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0.f) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;
  bool HasKey(const std::string& key) const;
  bool DeleteKey(const std::string& key);
  bool DeleteAll();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The running engine's store; throws std::logic_error when no engine runs or none was added.
PrefStore& Prefs();

}  // namespace eng
