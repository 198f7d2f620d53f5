/*
 * Does the file work under the saves with plain POSIX calls. WriteAtomic replaces a file by way of
 * a temporary one whose name ends in the writer's process number; RemoveStaleTemps reads that
 * number back and uses ProcessGone to tell leftovers from files still being written. Read sorts
 * failures into a status, so a caller can tell a first start from a file to leave alone or to move
 * away with KeepAside.
 */
#include "game/persistence/save_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <limits>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/storage/durable.h"

namespace tf {
namespace {
std::string Errno() { return std::strerror(errno); }

// One write() may take fewer bytes than asked, so the loop goes on from where the last call
// stopped; a call interrupted by a signal is simply repeated.
bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += (size_t)n;
  }
  return true;
}

// A rename is recorded in the directory, which needs its own fsync to survive a power cut. For
// "/a/b" that is "/a", for "/b" it is "/" and for "b" the current one. Failure is ignored, since
// the new file is already in place.
void SyncDirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
}  // namespace

bool SaveFile::Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool SaveFile::WriteAtomic(const std::string& path, const std::string& content) {
  // One temporary name per process, so two writers never share a half-written file.
  std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    eng::Log::Error("Could not write " + tmp + ": " + Errno());
    return false;
  }
  // The data has to be on disk before the rename; in the other order a crash could leave the real
  // name on an empty or partial file. The error text is taken before close(), which may change
  // errno.
  bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
  std::string err = ok ? "" : Errno();
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = Errno();
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = Errno();
  }
  if (!ok) {
    eng::Log::Error("Could not save " + path + ": " + err + " (the previous file is kept)");
    ::unlink(tmp.c_str());
    return false;
  }
  SyncDirectoryOf(path);
  eng::NoteDataWritten();
  return true;
}

SaveFile::ReadResult SaveFile::Read(const std::string& path) {
  ReadResult r;
  // O_NONBLOCK: opening a named pipe must not wait for a writer that never comes.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return r;
    r.status = ReadResult::Unreadable;
    r.error = Errno();
    return r;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    r.status = ReadResult::NotRegular;
    r.error = "not a regular file";
    ::close(fd);
    return r;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.status = ReadResult::Unreadable;
      r.error = Errno();
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    r.text.append(buf, (size_t)n);
  }
  ::close(fd);
  r.status = ReadResult::Ok;
  return r;
}

// Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone means gone, so a
// process this one may not signal counts as alive.
bool SaveFile::ProcessGone(const std::string& digits) {
  unsigned long long n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Beyond the range of process numbers (or 0, which kill() reads as "my group"): no writer.
  if (ec != std::errc() || end != digits.data() + digits.size() || n == 0 ||
      n > (unsigned long long)std::numeric_limits<pid_t>::max())
    return true;
  pid_t pid = (pid_t)n;
  // A live writer (this process or another) may still be using its file.
  return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

int SaveFile::RemoveStaleTemps(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p(path);
  const std::string prefix = p.filename().string() + ".tmp-";
  std::error_code ec;
  fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  int removed = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    std::string pidText = name.substr(prefix.size());
    // ProcessGone answers true for text that is not a number, so without this test a file such as
    // "gamesave.dat.tmp-old" would be deleted.
    if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!ProcessGone(pidText)) continue;
    std::error_code rmEc;
    if (fs::remove(it->path(), rmEc)) ++removed;
  }
  return removed;
}

std::string SaveFile::KeepAside(const std::string& path) {
  for (int i = 1; i < 1000; ++i) {
    std::string aside = path + ".broken-" + std::to_string(i);
    // A rename would silently replace a file kept earlier, so taken numbers are skipped: with
    // ".broken-1" present, the next is ".broken-2".
    if (Exists(aside)) continue;
    if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
    eng::Log::Error("Could not move " + path + " aside: " + Errno());
    return "";
  }
  return "";
}

}  // namespace tf
