#pragma once

// Background jobs. A job owns its inputs, runs on a named thread, and hands back one result, which the frame polls for.
// It never touches the App.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/progress.h"

namespace qeb {

enum class JobStatus {
  Idle,
  Running,
  Done,       // With a result, even if it was asked to stop.
  Cancelled,  // Without a result, after being asked to stop.
  Died,       // Without a result for any other reason: see `JobDeath`.
};

enum class JobDeath : uint8_t {
  GaveUp,       // It returned no result of its own accord.
  OutOfMemory,  // An allocation failed.
  NoThread,     // None could be started for it.
};

// Why a job died, in words that end a sentence such as "Segmentation failed: …".
std::string_view job_death_reason(JobDeath death);

template <class R>
struct JobPoll {
  JobStatus status = JobStatus::Idle;
  std::optional<R> result;
  bool cancel_requested = false;
  JobDeath death = JobDeath::GaveUp;  // Only meaningful when it died.

  bool ended() const { return status != JobStatus::Idle && status != JobStatus::Running; }
};

// What can be done with a job without knowing its result type. Replacing or destroying a slot cancels its job without
// waiting, and that job's result is never seen.
class JobHandle {
 public:
  struct State;

  JobHandle() = default;
  JobHandle(JobHandle&&) noexcept = default;
  JobHandle& operator=(JobHandle&& other) noexcept;
  ~JobHandle();

  // From `start` until the poll that reports the end.
  bool running() const { return state_ != nullptr; }

  // Null unless running.
  Progress* progress() const;

  // Asks the job to stop; a poll still reports how it ended.
  void cancel();

  // Cancels the job and forgets it.
  void reset();

 protected:
  using ErasedBody = std::move_only_function<std::shared_ptr<void>(Progress&)>;

  void start_erased(std::string thread_name, uint64_t total, ErasedBody body);
  JobPoll<std::shared_ptr<void>> poll_erased();

 private:
  std::shared_ptr<State> state_;
};

// The place of one kind of job. `R` may be incomplete where the slot is declared.
template <class R>
class JobSlot : public JobHandle {
 public:
  // Runs `body(Progress&)`, which returns an R or an optional one, in place of any job that was here.
  template <class Body>
  void start(std::string thread_name, Body body, uint64_t progress_total = Progress::kPerMille) {
    start_erased(std::move(thread_name), progress_total,
                 [body = std::move(body)](Progress& progress) mutable -> std::shared_ptr<void> {
                   std::optional<R> result = body(progress);
                   return result ? std::make_shared<R>(*std::move(result)) : nullptr;
                 });
  }

  // Never blocks. The end of a job is reported once and empties the slot.
  JobPoll<R> poll() {
    const auto erased = poll_erased();
    JobPoll<R> polled{.status = erased.status, .cancel_requested = erased.cancel_requested, .death = erased.death};
    if (erased.result) polled.result.emplace(std::move(*static_cast<R*>(erased.result->get())));
    return polled;
  }
};

// Whether any slot waits for a job.
bool any_job_running();

void cancel_all_jobs();

// Waits until every job thread has ended, forgotten ones included. False if some are still at work after `timeout`.
bool wait_for_job_threads(std::chrono::milliseconds timeout);

// Holds every job at its start while it lives, so that what is done to a job that has just started, a cancel or a new
// scene, is done before it can end, however the threads are scheduled; for tests.
class ScopedJobHold {
 public:
  ScopedJobHold();
  ScopedJobHold(const ScopedJobHold&) = delete;
  ~ScopedJobHold();
};

}  // namespace qeb
