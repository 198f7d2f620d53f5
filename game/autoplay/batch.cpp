/*
 * Plays a list of games and returns their results in the same order, either in this process or
 * spread over forked children. Each child plays its share with its own Session and sends one text
 * line per finished game through a pipe. The parent polls the pipes, joins the pieces into lines
 * and stores each result at the index the line carries, so the order of arrival does not matter.
 * Pipes are closed before the children are waited for.
 */
#include "game/autoplay/batch.h"

#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "game/autoplay/autoplayer.h"

namespace tf::autoplay {
namespace {

BatchResult Play(Session& session, const std::string& assetDir, const BatchGame& g) {
  GameSetup s;
  s.assetDir = assetDir;
  s.level = g.level;
  s.levelData = g.levelData;
  s.bot = g.bot;
  s.seed = g.seed;
  s.mode = g.mode;
  GameResult r = session.Play(s);
  BatchResult b;
  b.played = true;
  b.won = r.won;
  b.ended = r.ended();
  b.steps = r.steps;
  b.score = r.score;
  b.stars = r.stars;
  b.failure = r.failure;
  return b;
}

// One result per line: index, won, ended, steps, score, stars, failure ("-" for none).
std::string Line(size_t i, const BatchResult& b) {
  std::ostringstream o;
  // An empty failure would leave ParseLine without its last field and the result would be dropped,
  // hence the dash.
  o << i << ' ' << b.won << ' ' << b.ended << ' ' << b.steps << ' ' << b.score << ' ' << b.stars << ' '
    << (b.failure.empty() ? "-" : b.failure) << '\n';
  return o.str();
}

// Writes to `out` only after all seven fields are read and the index is in range, so a bad line
// leaves the results as they were.
bool ParseLine(const std::string& line, size_t count, std::vector<BatchResult>& out) {
  std::istringstream in(line);
  size_t i;
  BatchResult b;
  std::string failure;
  if (!(in >> i >> b.won >> b.ended >> b.steps >> b.score >> b.stars >> failure) || i >= count) return false;
  b.played = true;
  b.failure = failure == "-" ? "" : failure;
  out[i] = b;
  return true;
}

// A pipe may accept part of the data, so this goes on from the first unsent byte.
bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

}  // namespace

int AvailableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (int)n : 1;
}

std::vector<BatchResult> PlayBatch(const std::string& assetDir, const std::vector<BatchGame>& games, int jobs,
                                   const std::function<void(size_t)>& progress, std::string& error) {
  std::vector<BatchResult> out(games.size());
  // The upper bound is at least 1 because clamp needs low <= high. With 8 jobs and 3 games, 3
  // workers start; an empty list takes the branch below and returns empty.
  jobs = std::clamp(jobs, 1, (int)std::max<size_t>(games.size(), 1));
  if (jobs == 1) {
    Session session(assetDir, {}, kBatchFrameDelta);
    for (size_t i = 0; i < games.size(); ++i) {
      out[i] = Play(session, assetDir, games[i]);
      if (progress) progress(i + 1);
    }
    return out;
  }

  // Text still buffered would be copied into each child by fork and could be printed twice.
  std::fflush(nullptr);
  struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
  };
  std::vector<Worker> workers((size_t)jobs);
  for (int k = 0; k < jobs; ++k) {
    int fds[2];
    if (pipe(fds) != 0) {
      error = std::string("cannot make a pipe: ") + std::strerror(errno);
      break;
    }
    pid_t pid = fork();
    if (pid < 0) {
      error = std::string("cannot start a worker: ") + std::strerror(errno);
      close(fds[0]);
      close(fds[1]);
      break;
    }
    if (pid == 0) {
      close(fds[0]);
      // The child inherits the read ends of earlier workers. Left open, they would keep those
      // workers from seeing that the parent had closed its side.
      for (int j = 0; j < k; ++j) close(workers[(size_t)j].fd);
      int status = 0;
      {
        Session session(assetDir, {}, kBatchFrameDelta);
        // Interleaved, so every worker gets a share of the long levels.
        for (size_t i = (size_t)k; i < games.size(); i += (size_t)jobs)
          if (!WriteAll(fds[1], Line(i, Play(session, assetDir, games[i])))) {
            status = 1;
            break;
          }
      }
      close(fds[1]);
      // _exit runs no destructors of locals, which is why the session lives in its own block
      // above.
      _exit(status);
    }
    // With the parent's write end closed, read returns 0 once the worker is gone; otherwise the
    // loop below would wait forever.
    close(fds[1]);
    workers[(size_t)k] = {pid, fds[0], {}};
  }

  size_t done = 0;
  for (;;) {
    std::vector<pollfd> polls;
    for (Worker& w : workers)
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    if (polls.empty()) break;
    if (poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      error = std::string("poll: ") + std::strerror(errno);
      break;
    }
    for (const pollfd& p : polls) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Worker& w = *std::find_if(workers.begin(), workers.end(), [&](const Worker& x) { return x.fd == p.fd; });
      char buf[8192];
      ssize_t n = read(w.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(w.fd);
        w.fd = -1;
        continue;
      }
      w.pending.append(buf, (size_t)n);
      size_t nl;
      // A read can end in the middle of a line; the rest stays in `pending` until more arrives.
      while ((nl = w.pending.find('\n')) != std::string::npos) {
        if (ParseLine(w.pending.substr(0, nl), games.size(), out)) ++done;
        w.pending.erase(0, nl + 1);
      }
      if (progress) progress(done);
    }
  }
  for (Worker& w : workers) {
    // A pipe is still open here only after poll failed. Closing it first keeps waitpid from
    // waiting on a worker blocked by a full pipe.
    if (w.fd >= 0) close(w.fd);
    if (w.pid <= 0) continue;
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) && error.empty())
      error = "a worker " + std::string(WIFSIGNALED(status) ? "was killed by signal " + std::to_string(WTERMSIG(status))
                                                            : "failed");
  }
  if (error.empty() && done < games.size()) error = std::to_string(games.size() - done) + " games were not played";
  return out;
}

}  // namespace tf::autoplay
