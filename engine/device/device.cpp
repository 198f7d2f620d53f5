/*
 * Tells the engine about the Linux machine it runs on: model, language, a lasting id, network
 * reachability and where data belongs. Language and reachability look for an override first and
 * then read the environment or the kernel's route tables. The id is held in memory and backed by
 * the preference store when there is one. Route parsing works on plain text and a callback, so it
 * can be run on made-up tables without touching the network.
 */
#include "engine/device/device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/storage/prefs.h"

#ifndef TILEFALL_VERSION
#define TILEFALL_VERSION "0.0.0"
#endif

namespace eng {
namespace {

// A file that can't be opened gives an empty string, which the route parser takes as a table
// without routes.
std::string ReadWhole(const char* path) {
  std::ifstream in(path);
  std::ostringstream ss;
  if (in) ss << in.rdbuf();
  return ss.str();
}

bool InterfaceUp(const std::string& name) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  // An interface can appear several times, once per address, so one matching entry is enough. It
  // must be running as well as up, and not a loopback.
  for (ifaddrs* a = list; a; a = a->ifa_next)
    if (a->ifa_name && name == a->ifa_name && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
        !(a->ifa_flags & IFF_LOOPBACK))
      up = true;
  freeifaddrs(list);
  return up;
}

bool IsCarrierInterface(const std::string& name) {
  // Compares the start of the name only: "ppp0" and "rmnet_data1" match, "wlan0" does not.
  for (const char* prefix : {"ppp", "wwan", "rmnet", "ccmni"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

std::string RandomHex128() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop asks
    // for the rest until all 16 are there.
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += (size_t)n;
  }
  if (got < sizeof bytes) {
    // After any other error all 16 bytes are drawn afresh, including those already received.
    std::random_device rd;
    for (auto& b : bytes) b = (unsigned char)rd();
  }
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    // High half first, two digits per byte, so the result always has 32 characters: 0xAF becomes
    // "af".
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

}  // namespace

Device::Device(std::string dataDir, PrefStore* prefs) : dataDir_(std::move(dataDir)), prefs_(prefs) {}

std::string Device::model() const {
  utsname u;
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.machine + " (" + u.nodename + ")";
}

// Takes the letters before the first separator and accepts exactly two: "zh_CN.UTF-8" gives "zh",
// while "C" and "POSIX" give an empty string, which language() turns into "en".
std::string Device::ParseLanguage(const std::string& locale) {
  std::string code;
  for (char c : locale) {
    if (c == '_' || c == '.' || c == '@' || c == '-') break;
    if (!std::isalpha((unsigned char)c)) return {};
    code += (char)std::tolower((unsigned char)c);
  }
  return code.size() == 2 ? code : std::string();
}

std::string Device::language() const {
  if (languageOverride_ && !languageOverride_->empty()) return *languageOverride_;
  // The first variable that is set decides, as the C library does; "C" or "POSIX" mean English.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // A variable that is set but empty counts as unset: with LC_ALL empty and LANG=de_DE, the
    // answer is "de".
    if (v && *v) {
      std::string code = ParseLanguage(v);
      return code.empty() ? "en" : code;
    }
  }
  return "en";
}

// Looks in memory, then in the store, and makes a new id only if both are empty. Writing the new
// id back is what lets a later run find the same one.
std::string Device::uniqueId() {
  if (!uniqueId_.empty()) return uniqueId_;
  if (prefs_) uniqueId_ = prefs_->GetString(kUniqueIdKey);
  if (uniqueId_.empty()) {
    uniqueId_ = RandomHex128();
    if (prefs_)
      prefs_->SetString(kUniqueIdKey, uniqueId_);
    else
      Log::Warning("device: no preference store; the unique id lasts this session only");
  }
  return uniqueId_;
}

// Gathers the interfaces of default routes from both tables, then picks the best that is up. A
// local network wins over a carrier whatever the order: for rmnet0 then wlan0, both up, the first
// sets ViaCarrier and the second returns ViaLocalArea.
Reachability Device::ReachabilityFromRoutes(const std::string& ipv4Routes, const std::string& ipv6Routes,
                                            const std::function<bool(const std::string&)>& interfaceUp) {
  constexpr unsigned long kRouteUp = 0x1, kRouteReject = 0x200;
  std::vector<std::string> defaults;
  {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    std::istringstream in(ipv4Routes);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream f(line);
      std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
      if (!(f >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
      // The tables print flags in hexadecimal, hence base 16.
      unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
      // A default route has both destination and mask zero; a zero destination alone is not
      // enough.
      if (dest == "00000000" && mask == "00000000" && (fl & kRouteUp) && !(fl & kRouteReject))
        defaults.push_back(iface);
    }
  }
  {
    // dest plen src splen nexthop metric refcnt use flags iface (no header)
    std::istringstream in(ipv6Routes);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream f(line);
      std::string dest, plen, src, splen, nexthop, metric, refcnt, use, flags, iface;
      if (!(f >> dest >> plen >> src >> splen >> nexthop >> metric >> refcnt >> use >> flags >> iface)) continue;
      unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
      // The IPv6 table can list a reject route as default on a machine with no IPv6 network; the
      // flag tests drop it.
      if (dest == std::string(32, '0') && plen == "00" && (fl & kRouteUp) && !(fl & kRouteReject))
        defaults.push_back(iface);
    }
  }
  Reachability best = Reachability::NotReachable;
  for (const auto& iface : defaults) {
    if (iface == "lo" || !interfaceUp(iface)) continue;
    if (!IsCarrierInterface(iface)) return Reachability::ViaLocalArea;
    best = Reachability::ViaCarrier;
  }
  return best;
}

Reachability Device::reachability() const {
  if (override_) return *override_;
  // Local facts only: an interface that is up with a default route through it. Sends nothing.
  return ReachabilityFromRoutes(ReadWhole("/proc/net/route"), ReadWhole("/proc/net/ipv6_route"), InterfaceUp);
}

std::string Device::version() const { return TILEFALL_VERSION; }

std::string DefaultDataDir() {
  // Relative values are to be ignored, as the base directory rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/tilefall";
  const char* home = std::getenv("HOME");
  // A relative HOME is ignored too, and the password database is asked next. HOME=/home/user gives
  // /home/user/.local/share/tilefall.
  std::string h = home && home[0] == '/' ? home : "";
  if (h.empty())
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') h = pw->pw_dir;
  if (h.empty()) return "tilefall-data";  // no home at all: beside the working directory
  return h + "/.local/share/tilefall";
}

bool EnsureDirectory(const std::string& path) {
  if (path.empty()) {
    Log::Error("device: no directory given");
    return false;
  }
  std::error_code ec;
  // Returns false for a directory that already exists, so success is judged by the error code
  // instead.
  std::filesystem::create_directories(path, ec);
  if (ec) {
    Log::Error("device: cannot make directory '" + path + "': " + ec.message());
    return false;
  }
  if (!std::filesystem::is_directory(path, ec)) {
    Log::Error("device: '" + path + "' exists and is not a directory");
    return false;
  }
  return true;
}

Device& DeviceInfo() {
  Device* d = Engine::Get().Service<Device>();
  // Throwing here lets callers use the reference without a null check.
  if (!d) throw std::logic_error("the engine has no device service");
  return *d;
}

}  // namespace eng
