#pragma once

// Loops over the shared worker pool. Work is cut into chunks of a size the caller fixes, never by the number of
// threads, so that results are the same on every machine.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/function_ref.h"
#include "base/numeric.h"

namespace qeb {

// The elements begin..end of a loop; `index` counts the chunks from 0.
struct Chunk {
  size_t index;
  size_t begin;
  size_t end;

  size_t size() const { return end - begin; }
};

// Suits loops that do a little arithmetic per element.
inline constexpr size_t kDefaultChunkSize = 16384;

// Calls `body` once for every chunk of 0..count.
void parallel_chunks(size_t count, size_t chunk_size, FunctionRef<void(Chunk)> body);

// Calls `body(i)` for every i below `count`.
template <class Body>
void parallel_for(size_t count, Body&& body, size_t chunk_size = kDefaultChunkSize) {
  parallel_chunks(count, chunk_size, [&](Chunk chunk) {
    for (size_t i = chunk.begin; i < chunk.end; ++i) body(i);
  });
}

// The list of `element(i)` for every i below `count`.
template <class Element>
auto parallel_map(size_t count, Element&& element, size_t chunk_size = kDefaultChunkSize) {
  using T = std::decay_t<decltype(element(count))>;
  static_assert(!std::is_same_v<T, bool>, "threads cannot share a vector<bool>; use uint8_t");
  std::vector<T> results(count);
  parallel_for(count, [&](size_t i) { results[i] = element(i); }, chunk_size);
  return results;
}

// The list of `partial(chunk)` for every chunk, in order: fold it for a reduction that repeats exactly.
template <class Partial>
auto parallel_map_chunks(size_t count, size_t chunk_size, Partial&& partial) {
  return parallel_map(
      div_ceil(count, chunk_size),
      [&](size_t i) { return partial(Chunk{i, i * chunk_size, std::min(count, (i + 1) * chunk_size)}); }, 1);
}

void parallel_invoke(FunctionRef<void()> first, FunctionRef<void()> second);

// The threads that a loop started here may use.
size_t worker_count();

// Runs `work` with its loops confined to `threads` threads.
void with_worker_count(size_t threads, FunctionRef<void()> work);

}  // namespace qeb
