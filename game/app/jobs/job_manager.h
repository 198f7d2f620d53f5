#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/seq/seq.h"
#include "game/core/singleton.h"

namespace tf {

// A running job: its sequence and the owner it can be stopped by (may be none).
struct Job {
  eng::SeqHandle sequence;
  const eng::Lifetime* clientPtr = nullptr;
  eng::WeakLife Client;
  bool hasClient = false;
  bool running = true;

  // The owner while it is alive.
  const eng::Lifetime* client() const { return hasClient && !Client.expired() ? clientPtr : nullptr; }
};

// Tracks every running job so that all jobs of one owner can be stopped together. The jobs'
// sequences belong to the manager, not to their owners: an owner that is destroyed without
// stopping its jobs does not stop them.
class JobManager : public MonoSingleton<JobManager> {
 public:
  // Starts `body` as a job of `client` (null: no owner).
  std::shared_ptr<Job> Run(eng::Seq<> body, const eng::Lifetime* client = nullptr);
  void AddJob(std::shared_ptr<Job> job);
  void RemoveJob(const Job* job);
  void Kill(const std::shared_ptr<Job>& job);

  // Kills every job whose owner is `client`; does nothing while the game quits.
  static void Stop(const eng::Lifetime* client);
  void StopAll();
  size_t JobCount() const { return _jobs.size(); }

 protected:
  void OnDestroy() override;

 private:
  eng::Seq<> Wrap(std::shared_ptr<Job> job, eng::Seq<> body);
  std::vector<std::shared_ptr<Job>> _jobs;
};

// Delayed single tasks.
class JobUtils {
 public:
  using Task = std::function<void()>;
  // Runs `task` once after `seconds` of game time.
  static std::shared_ptr<Job> Delay(float seconds, Task task, const eng::Lifetime* client = nullptr);
  // Runs `task` once at the end of the current frame.
  static std::shared_ptr<Job> DelayNextFrame(Task task, const eng::Lifetime* client = nullptr);
};

}  // namespace tf
