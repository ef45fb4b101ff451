#include "app/jobs/job_slot.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "base/log.h"
#include "os/thread.h"

namespace qeb {

struct JobHandle::State {
  Progress progress;
  std::shared_ptr<void> result;  // The worker's until `ended` is set, like `death`.
  JobDeath death = JobDeath::GaveUp;
  std::atomic<bool> ended = false;
};

namespace {

struct JobRegistry {
  std::mutex mutex;
  std::condition_variable thread_ended;
  std::condition_variable released;
  std::vector<JobHandle::State*> awaited;
  size_t live_threads = 0;
  size_t holds = 0;

  template <class Change>
  void update(Change change) {
    const std::scoped_lock lock(mutex);
    change();
    thread_ended.notify_all();
  }
};

// Never destroyed: a forgotten job may outlive `main`.
JobRegistry& registry() {
  static JobRegistry& instance = *new JobRegistry;
  return instance;
}

void stop_awaiting(JobHandle::State* state) {
  registry().update([&] { std::erase(registry().awaited, state); });
}

void wait_while_held() {
  std::unique_lock lock(registry().mutex);
  registry().released.wait(lock, [] { return registry().holds == 0; });
}

}  // namespace

JobHandle& JobHandle::operator=(JobHandle&& other) noexcept {
  reset();
  state_ = std::move(other.state_);
  return *this;
}

JobHandle::~JobHandle() { reset(); }

Progress* JobHandle::progress() const { return state_ ? &state_->progress : nullptr; }

void JobHandle::cancel() {
  if (state_) state_->progress.cancel = true;
}

void JobHandle::reset() {
  if (!state_) return;
  cancel();
  stop_awaiting(state_.get());
  state_.reset();
}

void JobHandle::start_erased(std::string thread_name, uint64_t total, ErasedBody body) {
  reset();
  state_ = std::make_shared<State>();
  state_->progress.total = total;
  registry().update([&] {
    registry().awaited.push_back(state_.get());
    ++registry().live_threads;
  });

  const auto finish = [](std::shared_ptr<State> state) {
    state->ended = true;
    state.reset();
    registry().update([] { --registry().live_threads; });
  };
  auto thread = os::spawn_thread(thread_name, [state = state_, body = std::move(body), finish]() mutable {
    wait_while_held();
    try {
      state->result = std::exchange(body, nullptr)(state->progress);
    } catch (const std::bad_alloc&) {
      state->death = JobDeath::OutOfMemory;
      log::error("qeb::app::jobs", "{} ran out of memory", os::current_thread_name());
    }
    finish(std::move(state));
  });
  if (thread) return thread->detach();
  log::error("qeb::app::jobs", "could not start {}: {}", thread_name, thread.error().chain());
  state_->death = JobDeath::NoThread;
  finish(state_);
}

JobPoll<std::shared_ptr<void>> JobHandle::poll_erased() {
  if (!state_) return {JobStatus::Idle};
  if (!state_->ended) return {JobStatus::Running};

  const std::shared_ptr<State> state = std::exchange(state_, nullptr);
  stop_awaiting(state.get());
  const bool cancelled = state->progress.cancelled();
  if (state->result) return {JobStatus::Done, std::move(state->result), cancelled};
  return {cancelled ? JobStatus::Cancelled : JobStatus::Died, std::nullopt, cancelled, state->death};
}

std::string_view job_death_reason(JobDeath death) {
  switch (death) {
    case JobDeath::GaveUp: break;
    case JobDeath::OutOfMemory: return "there was not enough memory";
    case JobDeath::NoThread: return "no thread could be started for it";
  }
  return "it ended without a result";
}

bool any_job_running() {
  const std::scoped_lock lock(registry().mutex);
  return !registry().awaited.empty();
}

void cancel_all_jobs() {
  const std::scoped_lock lock(registry().mutex);
  for (JobHandle::State* state : registry().awaited) state->progress.cancel = true;
}

bool wait_for_job_threads(std::chrono::milliseconds timeout) {
  std::unique_lock lock(registry().mutex);
  return registry().thread_ended.wait_for(lock, timeout, [] { return registry().live_threads == 0; });
}

ScopedJobHold::ScopedJobHold() {
  const std::scoped_lock lock(registry().mutex);
  ++registry().holds;
}

ScopedJobHold::~ScopedJobHold() {
  const std::scoped_lock lock(registry().mutex);
  if (--registry().holds == 0) registry().released.notify_all();
}

}  // namespace qeb
