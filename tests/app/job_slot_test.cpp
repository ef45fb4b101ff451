#include "app/jobs/job_slot.h"

#include <thread>

#include "os/thread.h"
#include "support/support.h"

namespace qeb {
namespace {

using namespace std::chrono_literals;

std::optional<int> wait_for_cancel(Progress& progress) {
  while (!progress.cancelled()) std::this_thread::yield();
  return std::nullopt;
}

template <class R>
JobPoll<R> outcome_of(JobSlot<R>& slot) {
  EXPECT_TRUE(wait_for_job_threads(60s));
  return slot.poll();
}

TEST(JobSlot, DeliversOnceFromANamedThread) {
  JobSlot<std::string> slot;
  slot.start("qeb-test", [](Progress&) { return std::string(os::current_thread_name()); });
  EXPECT_TRUE(any_job_running());
  EXPECT_EQ(outcome_of(slot).result, "qeb-test");
  EXPECT_EQ(slot.poll().status, JobStatus::Idle);
  EXPECT_FALSE(any_job_running());
}

TEST(JobSlot, TellsCancellationFromDeath) {
  JobSlot<int> slot;
  slot.start("qeb-test", wait_for_cancel);
  EXPECT_EQ(slot.poll().status, JobStatus::Running);
  cancel_all_jobs();
  EXPECT_EQ(outcome_of(slot).status, JobStatus::Cancelled);

  const std::pair<std::function<std::optional<int>(Progress&)>, JobDeath> kDeaths[] = {
      {[](Progress&) -> std::optional<int> { throw std::bad_alloc(); }, JobDeath::OutOfMemory},
      {[](Progress&) { return std::optional<int>(); }, JobDeath::GaveUp},
  };
  for (const auto& [body, death] : kDeaths) {
    slot.start("qeb-test", body);
    const JobPoll<int> ended = outcome_of(slot);
    EXPECT_EQ(ended.status, JobStatus::Died);
    EXPECT_EQ(ended.death, death);
  }
}

TEST(JobSlot, AReplacedJobIsCancelledAndNeverHeardFrom) {
  JobSlot<int> slot;
  slot.start("qeb-test", [](Progress& progress) { return wait_for_cancel(progress).value_or(1); });
  slot = {};
  EXPECT_FALSE(any_job_running());
  EXPECT_EQ(outcome_of(slot).status, JobStatus::Idle);
}

}  // namespace
}  // namespace qeb
