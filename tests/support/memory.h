#pragma once

// How much memory a piece of work takes, for the tests that bound it.

#include <atomic>
#include <chrono>
#include <thread>

#include "base/numeric.h"
#include "os/memory.h"

namespace qeb::test {

// The address sanitizer keeps freed blocks for a while, so memory figures mean nothing under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryIsMeasurable = false;
#else
inline constexpr bool kMemoryIsMeasurable = true;
#endif

// The most that anonymous memory grows beyond its level at the start while `work` runs.
template <class Work>
uint64_t growth_of_memory(Work work) {
  const uint64_t before = os::anonymous_memory_in_use();
  std::atomic<uint64_t> peak = before;
  {
    const std::jthread sampler([&](const std::stop_token& stop) {
      for (; !stop.stop_requested(); std::this_thread::sleep_for(std::chrono::milliseconds(2))) {
        peak = std::max(peak.load(), os::anonymous_memory_in_use());
      }
    });
    work();
  }
  return saturating_sub(std::max(peak.load(), os::anonymous_memory_in_use()), before);
}

}  // namespace qeb::test
