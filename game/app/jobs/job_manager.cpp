/*
 * Runs coroutines as jobs and lists the running ones, so they can be killed singly, by owner or
 * together. Run wraps a body, lists its job and starts the sequence, and a guard inside the
 * wrapper unlists the job when it ends. The delay helpers pass small bodies to Run.
 */
#include "game/app/jobs/job_manager.h"

#include <algorithm>

namespace tf {

eng::Seq<> JobManager::Wrap(std::shared_ptr<Job> job, eng::Seq<> body) {
  struct Done {
    eng::Handle<JobManager> m;
    // A raw pointer is enough, since Wrap's own job parameter outlives this local.
    Job* j;
    // Runs when the job ends or its frames are destroyed by a kill; the manager may be gone.
    ~Done() {
      j->running = false;
      if (JobManager* jm = m.get()) jm->RemoveJob(j);
    }
  } done{eng::Handle<JobManager>(this), job.get()};
  co_await std::move(body);
}

std::shared_ptr<Job> JobManager::Run(eng::Seq<> body, const eng::Lifetime* client) {
  auto job = std::make_shared<Job>();
  if (client) {
    job->clientPtr = client;
    job->Client = client->life();
    job->hasClient = true;
  }
  // Listed before starting: if the body finished inside StartSeq, the guard would have nothing to
  // remove and the job would stay listed.
  AddJob(job);
  job->sequence = eng::StartSeq(this, Wrap(job, std::move(body)));
  return job;
}

void JobManager::AddJob(std::shared_ptr<Job> job) {
  if (job) _jobs.push_back(std::move(job));
}

void JobManager::RemoveJob(const Job* job) {
  std::erase_if(_jobs, [job](const auto& j) { return j.get() == job; });
}

void JobManager::Kill(const std::shared_ptr<Job>& job) {
  if (!job) return;
  job->sequence.Kill();
  job->running = false;
  RemoveJob(job.get());
}

void JobManager::Stop(const eng::Lifetime* client) {
  if (IsQuiting() || !client) return;
  JobManager* m = Instance();
  if (!m) return;
  // Collected first because Kill erases from _jobs, which would invalidate the loop's iterators.
  std::vector<std::shared_ptr<Job>> mine;
  for (auto& j : m->_jobs)
    if (j->client() == client) mine.push_back(j);
  for (auto& j : mine) m->Kill(j);
}

void JobManager::OnDestroy() { StopAll(); }

void JobManager::StopAll() {
  // Works on a copy, since destroying a sequence's frames runs the guard, which erases from _jobs.
  auto all = _jobs;
  for (auto& j : all) j->sequence.Kill();
  _jobs.clear();
}

namespace {
// Both parameters are taken by value so that they live in the coroutine frame across the wait.
eng::Seq<> AfterSeconds(float seconds, JobUtils::Task task) {
  co_await eng::WaitSeconds(seconds);
  task();
}
eng::Seq<> AtEndOfFrame(JobUtils::Task task) {
  co_await eng::EndOfFrame{};
  task();
}
}  // namespace

std::shared_ptr<Job> JobUtils::Delay(float seconds, Task task, const eng::Lifetime* client) {
  JobManager* m = task ? JobManager::Instance() : nullptr;
  return m ? m->Run(AfterSeconds(seconds, std::move(task)), client) : nullptr;
}

std::shared_ptr<Job> JobUtils::DelayNextFrame(Task task, const eng::Lifetime* client) {
  JobManager* m = task ? JobManager::Instance() : nullptr;
  return m ? m->Run(AtEndOfFrame(std::move(task)), client) : nullptr;
}

}  // namespace tf
