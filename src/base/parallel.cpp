#include "base/parallel.h"

#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

#ifdef __SANITIZE_THREAD__
#include <atomic>
#include <thread>
#endif

namespace qeb {

#ifdef __SANITIZE_THREAD__

// The thread sanitizer cannot see how oneTBB, which is not built for it, hands work to its threads and back, and
// would take every loop for a race. Its builds therefore spread loops over threads of their own, whose start and join
// it follows. Chunks stay as the caller cut them, so results are the same.
namespace {

constexpr size_t kSanitizedLoopThreads = 4;

thread_local bool t_in_loop = false;
thread_local size_t t_thread_limit = kSanitizedLoopThreads;

void run_tasks(size_t tasks, FunctionRef<void(size_t)> task) {
  if (t_in_loop || tasks == 1) {
    for (size_t i = 0; i < tasks; ++i) task(i);
    return;
  }
  std::atomic<size_t> next = 0;
  const auto work = [&, limit = t_thread_limit] {
    t_in_loop = true;
    t_thread_limit = limit;
    for (size_t i = next++; i < tasks; i = next++) task(i);
    t_in_loop = false;
  };
  std::vector<std::jthread> helpers;
  for (size_t t = 1; t < std::min(t_thread_limit, tasks); ++t) helpers.emplace_back(work);
  work();
}

}  // namespace

void parallel_chunks(size_t count, size_t chunk_size, FunctionRef<void(Chunk)> body) {
  QEB_CHECK(chunk_size > 0);
  const size_t chunks = div_ceil(count, chunk_size);
  if (chunks == 1) return body({0, 0, count});
  run_tasks(chunks, [&](size_t i) { body({i, i * chunk_size, std::min(count, (i + 1) * chunk_size)}); });
}

void parallel_invoke(FunctionRef<void()> first, FunctionRef<void()> second) {
  run_tasks(2, [&](size_t i) { i == 0 ? first() : second(); });
}

size_t worker_count() { return t_thread_limit; }

void with_worker_count(size_t threads, FunctionRef<void()> work) {
  struct RestoreLimit {
    size_t outer;
    ~RestoreLimit() { t_thread_limit = outer; }
  } const restore{std::exchange(t_thread_limit, std::clamp<size_t>(threads, 1, kSanitizedLoopThreads))};
  work();
}

#else

void parallel_chunks(size_t count, size_t chunk_size, FunctionRef<void(Chunk)> body) {
  QEB_CHECK(chunk_size > 0);
  const size_t chunks = div_ceil(count, chunk_size);
  if (chunks == 1) return body({0, 0, count});
  tbb::parallel_for(size_t{0}, chunks,
                    [&](size_t i) { body({i, i * chunk_size, std::min(count, (i + 1) * chunk_size)}); });
}

void parallel_invoke(FunctionRef<void()> first, FunctionRef<void()> second) { tbb::parallel_invoke(first, second); }

size_t worker_count() { return tbb::this_task_arena::max_concurrency(); }

void with_worker_count(size_t threads, FunctionRef<void()> work) {
  tbb::task_arena(static_cast<int>(threads)).execute(work);
}

#endif

}  // namespace qeb
