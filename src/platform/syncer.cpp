/*
 * Callers append jobs to one shared queue, and a single worker thread, started by the first job,
 * takes them in order. The lock guards the queue and busy but is released during the disk calls.
 * Failures come back only through first_error, which holds the earliest until it is taken.
 */
#include "platform/syncer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct Job {
  int fd;
  std::string from, to;
};

// Never destroyed: the thread may still wait on it while the program exits.
struct Syncer {
  std::mutex lock;
  std::condition_variable wake, idle;
  std::deque<Job> jobs;
  bool busy = false;
  std::atomic<int> first_error{0};
};
Syncer& syncer() {
  static Syncer* one = new Syncer;
  return *one;
}

void note_error(int err) {
  int none = 0;
  syncer().first_error.compare_exchange_strong(none, err);
}

void run(const Job& job) {
  // A failed sync skips the rename, so the old file under that name is not replaced by unsynced
  // data.
  if (fdatasync(job.fd) != 0)
    note_error(errno);
  else if (!job.to.empty() && std::rename(job.from.c_str(), job.to.c_str()) != 0)
    note_error(errno);
  close(job.fd);
}

// A detached thread that sleeps while there is no work.
void work() {
  Syncer& s = syncer();
  for (;;) {
    std::unique_lock<std::mutex> held(s.lock);
    s.wake.wait(held, [&] { return !s.jobs.empty(); });
    Job job = std::move(s.jobs.front());
    s.jobs.pop_front();
    // Set before unlocking: the queue may be empty while its last job still runs, and
    // wait_for_syncs must not return then.
    s.busy = true;
    held.unlock();
    run(job);
    held.lock();
    s.busy = false;
    if (s.jobs.empty()) s.idle.notify_all();
  }
}

void start_once() {
  static std::once_flag started;
  std::call_once(started, [] { std::thread(work).detach(); });
}

}  // namespace

void sync_in_background(int fd, const std::string& rename_from, const std::string& rename_to) {
  // The worker closes this copy, so the caller may close fd at once.
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);  // not handed on to children
  if (copy < 0) {
    note_error(errno);
    return;
  }
  start_once();
  Syncer& s = syncer();
  std::lock_guard<std::mutex> held(s.lock);
  s.jobs.push_back(Job{copy, rename_from, rename_to});
  s.wake.notify_one();
}

void wait_for_syncs() {
  Syncer& s = syncer();
  std::unique_lock<std::mutex> held(s.lock);
  s.idle.wait(held, [&] { return s.jobs.empty() && !s.busy; });
}

int take_sync_error() { return syncer().first_error.exchange(0); }
