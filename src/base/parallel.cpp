#include "base/parallel.h"

#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

namespace qeb {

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

}  // namespace qeb
