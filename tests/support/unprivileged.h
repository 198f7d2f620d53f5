#pragma once
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tftest {

// Runs `check` in a child process bound by file permissions as a player's game is. Root
// reads and writes any file, so under root the child becomes "nobody" first; the folders the
// check touches must let that user in. Returns the child's exit status: 0 when `check`
// returned true (it prints its own reasons otherwise).
inline int Unprivileged(const std::function<bool()>& check) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
    _exit(check() ? 0 : 1);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

}  // namespace tftest
