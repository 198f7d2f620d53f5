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
  std::string language() const;    // ISO code from LC_ALL / LC_MESSAGES / LANG ("en", "zh"), "en" by default
  void OverrideLanguage(std::optional<std::string> code) { languageOverride_ = std::move(code); }
  std::string uniqueId();          // made once, stored in the preference store
  Reachability reachability() const;  // a real check unless overridden
  void OverrideReachability(std::optional<Reachability> r) { override_ = r; }
  std::string productName() const { return "Tilefall"; }
  std::string version() const;
  const std::string& dataDir() const { return dataDir_; }

  // The store key the unique id lives under.
  static constexpr const char* kUniqueIdKey = "DeviceUniqueId";
  // Two-letter code of a locale value ("zh_CN.UTF-8" -> "zh"); empty when it names none ("C").
  static std::string ParseLanguage(const std::string& locale);
  // Reachability from the text of /proc/net/route and /proc/net/ipv6_route and a test of
  // whether an interface is up; each default route's interface decides.
  static Reachability ReachabilityFromRoutes(const std::string& ipv4Routes, const std::string& ipv6Routes,
                                             const std::function<bool(const std::string&)>& interfaceUp);

 private:
  std::string dataDir_;
  PrefStore* prefs_;
  std::optional<Reachability> override_;
  std::optional<std::string> languageOverride_;
  std::string uniqueId_;
};

// The running engine's device; throws std::logic_error when no engine runs or none was added.
Device& DeviceInfo();

// $XDG_DATA_HOME/tilefall, falling back to ~/.local/share/tilefall.
std::string DefaultDataDir();
// mkdir -p; false (logged) on failure.
bool EnsureDirectory(const std::string& path);

}  // namespace eng
