#include "engine/storage/prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <variant>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/storage/durable.h"

namespace eng {
namespace {

// Stored type tags; part of the file format, never renumber.
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

using Value = std::variant<int64_t, double, std::string>;

bool FileExists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

enum class OpenResult { Ok, Corrupt, Failed };

// The value of a row as the setters store it, or nothing for a row they cannot have written (an
// edited or damaged file): an unknown type tag, a value of another kind than its tag, a whole
// number beyond int or a number beyond float. Read as it stands, 2147483648 coins would be
// -2147483648.
std::optional<Value> ReadRow(sqlite3_stmt* row) {
  if (sqlite3_column_type(row, 1) != SQLITE_INTEGER) return std::nullopt;
  const int stored = sqlite3_column_type(row, 2);
  switch (sqlite3_column_int64(row, 1)) {
    case kInt: {
      const int64_t i = sqlite3_column_int64(row, 2);
      if (stored != SQLITE_INTEGER || i < INT_MIN || i > INT_MAX) return std::nullopt;
      return Value{i};
    }
    case kFloat: {
      const double d = sqlite3_column_double(row, 2);
      if ((stored != SQLITE_FLOAT && stored != SQLITE_INTEGER) || !std::isfinite(d) || std::fabs(d) > FLT_MAX)
        return std::nullopt;
      return Value{d};
    }
    case kString: {
      if (stored != SQLITE_TEXT) return std::nullopt;
      const unsigned char* t = sqlite3_column_text(row, 2);
      return Value{std::string(t ? (const char*)t : "", (size_t)sqlite3_column_bytes(row, 2))};
    }
    default: return std::nullopt;
  }
}

// A path as a URI file name: the characters a URI gives meaning to are escaped.
std::string UriPath(const std::string& p) {
  std::string out;
  for (unsigned char c : p) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    } else {
      out += (char)c;
    }
  }
  return out;
}

std::string TimestampSuffix() {
  // The engine's clock when one runs (tests move it); the machine's otherwise.
  int64_t secs;
  if (Engine* e = Engine::TryGet())
    secs = e->clock().UnixSeconds();
  else
    secs = (int64_t)std::time(nullptr);
  time_t t = (time_t)secs;
  struct tm tmv;
  gmtime_r(&t, &tmv);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tmv);
  return buf;
}

}  // namespace

struct PrefStore::Impl {
  std::string path;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  bool persistent = false;
  bool readOnly = false;           // the file could be read but not written (a read-only folder)
  std::set<int> reportedFailures;  // SQLite error kinds already logged
  mutable std::mutex mu;
  std::unordered_map<std::string, Value> cache;

  ~Impl() { Close(); }

  void Close() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(erase);
    upsert = erase = nullptr;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string Err() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  // Only damage to the file itself makes it Corrupt; a lock held by another process or a
  // read-only directory must never cost the player their values.
  OpenResult Fail(std::string& why) {
    why = Err();
    int rc = db ? (sqlite3_errcode(db) & 0xff) : SQLITE_NOMEM;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT ? OpenResult::Corrupt : OpenResult::Failed;
  }

  // Opens the file and loads every row. Read-only, nothing is created or changed, and the
  // file is taken as it is (no journal files can be made beside it).
  OpenResult TryOpen(std::string& why, bool readOnlyOpen = false) {
    cache.clear();
    int rc = readOnlyOpen ? sqlite3_open_v2(("file:" + UriPath(path) + "?immutable=1").c_str(), &db,
                                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                          : sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(why);
    sqlite3_busy_timeout(db, 2000);
    // WAL with NORMAL sync: each set is committed to the file before it returns, so a
    // killed process keeps it; only a power cut may lose the last few.
    if (!readOnlyOpen && (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL"))) {
      return Fail(why);
    }
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
      return Fail(why);
    }
    if (sqlite3_step(check) != SQLITE_ROW) {
      sqlite3_finalize(check);
      return Fail(why);
    }
    const char* verdict = (const char*)sqlite3_column_text(check, 0);
    bool healthy = verdict && std::strcmp(verdict, "ok") == 0;
    if (!healthy) {
      // The check lists every damaged cell; the first line says enough for the log.
      std::string v = verdict ? verdict : "integrity check failed";
      if (v.rfind("*** in database main ***\n", 0) == 0) v.erase(0, 25);
      auto nl = v.find('\n');
      if (nl != std::string::npos) v = v.substr(0, nl) + " ...";
      why = "damaged: " + v;
    }
    sqlite3_finalize(check);
    if (!healthy) return OpenResult::Corrupt;
    if (!readOnlyOpen &&
        !Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")) {
      return Fail(why);
    }
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &all, nullptr) != SQLITE_OK) {
      return Fail(why);
    }
    rc = SQLITE_OK;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
      const void* k = sqlite3_column_blob(all, 0);
      std::string key(k ? (const char*)k : "", (size_t)sqlite3_column_bytes(all, 0));
      if (auto v = ReadRow(all)) cache[key] = std::move(*v);
      else Log::Warning("prefs: key '" + key.substr(0, 80) + "' holds no value of its type; ignored");
    }
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE) {
      return Fail(why);
    }
    if (readOnlyOpen) return OpenResult::Ok;
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1,
                           &upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &erase, nullptr) != SQLITE_OK) {
      return Fail(why);
    }
    return OpenResult::Ok;
  }

  // Keeps a broken file for inspection under a name that does not collide with older ones.
  bool MoveAside(const std::string& why) {
    std::string base = path + ".corrupt-" + TimestampSuffix();
    std::string target = base;
    for (int i = 1; FileExists(target); ++i) target = base + "-" + std::to_string(i);
    if (::rename(path.c_str(), target.c_str()) != 0) {
      Log::Error("prefs: '" + path + "' is unreadable (" + why + ") and could not be moved to '" + target +
                 "': " + std::strerror(errno));
      return false;
    }
    // The journal files belong to the broken database; keep them with it.
    for (const char* side : {"-wal", "-shm"})
      if (FileExists(path + side)) ::rename((path + side).c_str(), (target + side).c_str());
    Log::Error("prefs: '" + path + "' is unreadable (" + why + "); moved it to '" + target +
               "' and started a fresh store");
    return true;
  }

  void Open() {
    std::string why;
    OpenResult r = TryOpen(why);
    if (r == OpenResult::Ok) {
      persistent = true;
      return;
    }
    Close();
    // A store that can be read but not written (a read-only folder) still has the player's
    // values: use them, and refuse only the writes.
    std::string readWhy;
    if (r == OpenResult::Failed && IsRegularFile(path) && TryOpen(readWhy, true) == OpenResult::Ok) {
      readOnly = true;
      Log::Error("prefs: '" + path + "' can only be read (" + why +
                 "); the stored values are used, but changes are not saved this session");
      return;
    }
    Close();
    if (r == OpenResult::Corrupt && IsRegularFile(path) && MoveAside(why)) {
      if (TryOpen(why) == OpenResult::Ok) {
        persistent = true;
        return;
      }
      Close();
    }
    Log::Error("prefs: cannot open '" + path + "' (" + why + "); values will not be saved this session");
    cache.clear();
  }

  // One line per kind of failure, not one per tap; a new kind is news.
  void WriteFailed(const std::string& key) {
    if (!reportedFailures.insert(sqlite3_errcode(db) & 0xff).second) return;
    Log::Error("prefs: cannot save '" + key + "' to '" + path + "': " + Err() +
               "; the value is kept for this session only (further failures like this one are not logged)");
  }

  bool Put(const std::string& key, Value v) {
    std::lock_guard lock(mu);
    bool saved = false;
    if (persistent) {
      sqlite3_reset(upsert);
      sqlite3_bind_text(upsert, 1, key.data(), (int)key.size(), SQLITE_TRANSIENT);
      if (auto* i = std::get_if<int64_t>(&v)) {
        sqlite3_bind_int(upsert, 2, kInt);
        sqlite3_bind_int64(upsert, 3, *i);
      } else if (auto* f = std::get_if<double>(&v)) {
        sqlite3_bind_int(upsert, 2, kFloat);
        sqlite3_bind_double(upsert, 3, *f);
      } else {
        const auto& s = std::get<std::string>(v);
        sqlite3_bind_int(upsert, 2, kString);
        sqlite3_bind_text(upsert, 3, s.data(), (int)s.size(), SQLITE_TRANSIENT);
      }
      saved = sqlite3_step(upsert) == SQLITE_DONE;
      if (!saved) WriteFailed(key);
      sqlite3_reset(upsert);
      sqlite3_clear_bindings(upsert);
      NoteDataWritten();
    }
    cache[key] = std::move(v);
    return saved;
  }

  const Value* Find(const std::string& key) const {
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : &it->second;
  }
};

PrefStore::PrefStore(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  impl_->Open();
}

PrefStore::~PrefStore() = default;

bool PrefStore::ok() const { return impl_->persistent; }
bool PrefStore::readOnly() const { return impl_->readOnly; }

bool PrefStore::SetInt(const std::string& key, int value) { return impl_->Put(key, (int64_t)value); }
bool PrefStore::SetFloat(const std::string& key, float value) { return impl_->Put(key, (double)value); }
bool PrefStore::SetString(const std::string& key, const std::string& value) { return impl_->Put(key, value); }

int PrefStore::GetInt(const std::string& key, int def) const {
  std::lock_guard lock(impl_->mu);
  const Value* v = impl_->Find(key);
  const int64_t* i = v ? std::get_if<int64_t>(v) : nullptr;
  return i ? (int)*i : def;
}

float PrefStore::GetFloat(const std::string& key, float def) const {
  std::lock_guard lock(impl_->mu);
  const Value* v = impl_->Find(key);
  const double* f = v ? std::get_if<double>(v) : nullptr;
  return f ? (float)*f : def;
}

std::string PrefStore::GetString(const std::string& key, const std::string& def) const {
  std::lock_guard lock(impl_->mu);
  const Value* v = impl_->Find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : def;
}

bool PrefStore::HasKey(const std::string& key) const {
  std::lock_guard lock(impl_->mu);
  return impl_->Find(key) != nullptr;
}

bool PrefStore::DeleteKey(const std::string& key) {
  std::lock_guard lock(impl_->mu);
  if (!impl_->cache.erase(key)) return true;
  if (!impl_->persistent) return false;
  sqlite3_reset(impl_->erase);
  sqlite3_bind_text(impl_->erase, 1, key.data(), (int)key.size(), SQLITE_TRANSIENT);
  bool saved = sqlite3_step(impl_->erase) == SQLITE_DONE;
  if (!saved) impl_->WriteFailed(key);
  sqlite3_reset(impl_->erase);
  sqlite3_clear_bindings(impl_->erase);
  NoteDataWritten();
  return saved;
}

bool PrefStore::DeleteAll() {
  std::lock_guard lock(impl_->mu);
  impl_->cache.clear();
  if (!impl_->persistent) return false;
  bool saved = impl_->Exec("DELETE FROM prefs");
  if (!saved) impl_->WriteFailed("*");
  NoteDataWritten();
  return saved;
}

PrefStore& Prefs() {
  PrefStore* p = Engine::Get().Service<PrefStore>();
  if (!p) throw std::logic_error("the engine has no preference store");
  return *p;
}

}  // namespace eng
