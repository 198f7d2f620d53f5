#pragma once
#include <functional>
#include <optional>
#include <string>

namespace eng {

class PrefStore;

enum class Reachability { NotReachable, ViaCarrier, ViaLocalArea };

// What the game may ask about the machine it runs on.
class Device {
 public:
  Device(std::string dataDir, PrefStore* prefs);
  std::string model() const;       // e.g. "Linux x86_64 (hostname)"
  std::string language() const;    // ISO code from LANG / LC_ALL ("en", "zh"), "en" by default
  std::string uniqueId();          // made once, stored in the preference store
  Reachability reachability() const;  // a real check unless overridden
  void OverrideReachability(std::optional<Reachability> r) { override_ = r; }
  std::string productName() const { return "Tilefall"; }
  std::string version() const;
  const std::string& dataDir() const { return dataDir_; }

 private:
  std::string dataDir_;
  PrefStore* prefs_;
  std::optional<Reachability> override_;
};

// $XDG_DATA_HOME/tilefall, falling back to ~/.local/share/tilefall.
std::string DefaultDataDir();
// mkdir -p; false (logged) on failure.
bool EnsureDirectory(const std::string& path);

}  // namespace eng
