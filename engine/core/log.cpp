#include "engine/core/log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace eng {
namespace {
struct Sink {
  std::mutex mu;
  FILE* file = nullptr;
  LogLevel stderrLevel = LogLevel::Info;
  std::map<int, Log::Listener> listeners;
  int nextId = 1;
};
Sink& sink() {
  static Sink* s = new Sink;  // never destroyed: logging may happen during static teardown
  return *s;
}
thread_local bool tlsInListener = false;  // a listener that logs must not deadlock or recurse

// Rich-text colour tags are for the in-game console; a terminal or a log file shows them as
// noise (and a malformed colour such as a seven-digit one would be noise anywhere).
std::string PlainText(std::string_view msg) {
  std::string out;
  out.reserve(msg.size());
  size_t i = 0;
  while (i < msg.size()) {
    if (msg[i] == '<') {
      std::string_view rest = msg.substr(i);
      size_t close = rest.find('>');
      if (close != std::string_view::npos && (rest.starts_with("<color=") || rest.starts_with("</color>"))) {
        i += close + 1;
        continue;
      }
    }
    out.push_back(msg[i++]);
  }
  return out;
}
}  // namespace

std::string Log::StripMarkup(std::string_view msg) { return PlainText(msg); }

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view msg) {
  Sink& s = sink();
  const std::string plain = msg.find('<') == std::string_view::npos ? std::string(msg) : PlainText(msg);
  if (tlsInListener) {
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), plain.c_str());
    return;
  }
  std::lock_guard lock(s.mu);
  if (level >= s.stderrLevel) std::fprintf(stderr, "[%s] %s\n", LevelName(level), plain.c_str());
  if (s.file) {
    std::fprintf(s.file, "[%s] %s\n", LevelName(level), plain.c_str());
    std::fflush(s.file);
  }
  if (!s.listeners.empty()) {
    tlsInListener = true;
    std::string m(msg);
    for (auto& [id, l] : s.listeners) l(level, m);
    tlsInListener = false;
  }
}

bool Log::SetFile(const std::string& path) {
  Sink& s = sink();
  std::lock_guard lock(s.mu);
  if (s.file) std::fclose(s.file);
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
  return path.empty() || s.file;
}

void Log::SetStderrLevel(LogLevel level) {
  std::lock_guard lock(sink().mu);
  sink().stderrLevel = level;
}

int Log::AddListener(Listener l) {
  Sink& s = sink();
  std::lock_guard lock(s.mu);
  int id = s.nextId++;
  s.listeners[id] = std::move(l);
  return id;
}

void Log::RemoveListener(int id) {
  Sink& s = sink();
  std::lock_guard lock(s.mu);
  s.listeners.erase(id);
}

}  // namespace eng
