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
}  // namespace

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
  if (tlsInListener) {
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), (int)msg.size(), msg.data());
    return;
  }
  std::lock_guard lock(s.mu);
  if (level >= s.stderrLevel)
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), (int)msg.size(), msg.data());
  if (s.file) {
    std::fprintf(s.file, "[%s] %.*s\n", LevelName(level), (int)msg.size(), msg.data());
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
