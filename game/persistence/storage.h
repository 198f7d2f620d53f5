#pragma once
#include <string>

namespace eng {
class PrefStore;
}

namespace tf {

// The one facade over the engine's preference store. Bools are stored as 1 or 0; any
// non-zero integer reads as true.
class Storage {
 public:
  static Storage& Instance();

  int GetInt(const std::string& key, int defaultValue = 0) const;
  void SetInt(const std::string& key, int value);
  float GetFloat(const std::string& key, float defaultValue = 0.f) const;
  void SetFloat(const std::string& key, float value);
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetString(const std::string& key, const std::string& value);
  bool GetBool(const std::string& key, bool defaultValue = false) const;
  void SetBool(const std::string& key, bool value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);

 private:
  Storage() = default;
  // The running engine's store; null (logged once per engine) when there is none.
  eng::PrefStore* Store() const;
};

}  // namespace tf
