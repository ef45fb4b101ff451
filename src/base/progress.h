#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace qeb {

enum class LoadStage : uint8_t { Loading, Indexing, Previewing, Sorting, Merging, WritingIndex };

// The word shown before a load's percentage.
std::string_view stage_name(LoadStage stage);

// Shared by a piece of work and whoever watches it. Each job gets a new one; it is never reset.
struct Progress {
  // The total of the analyses, which report in thousandths.
  static constexpr uint64_t kPerMille = 1000;

  std::atomic<uint64_t> done = 0;
  std::atomic<uint64_t> total = 0;
  std::atomic<bool> finished = false;
  std::atomic<LoadStage> stage = LoadStage::Loading;
  std::atomic<bool> cancel = false;
  // Kept by `begin_remainder` and `fraction`: the share of the bar filled before the stretch that `done` and `total`
  // count, and the most that `fraction` has said.
  std::atomic<float> earlier_share = 0;
  mutable std::atomic<float> shown_share = 0;

  void add(uint64_t units) { done.fetch_add(units, std::memory_order_relaxed); }

  // Raises `done` to `units` if it is lower.
  void advance_to(uint64_t units);

  // Sets `done` to a share of `total`, rounded down.
  void set_fraction(float share) { done = static_cast<uint64_t>(static_cast<double>(total) * share); }

  bool cancelled() const { return cancel.load(std::memory_order_relaxed); }

  // For `QEB_TRY(progress.check_cancelled());` at a checkpoint.
  Status check_cancelled() const { return cancelled() ? Status(fail_cancelled()) : Status(); }

  // Begins another stretch of work in what is left of the bar: `done` and `total` start again, and what was shown
  // stays. Only the worker calls it.
  void begin_remainder();

  // From 0 to 1, and never less than it said before, whatever `done` and `total` do.
  float fraction() const;
};

}  // namespace qeb
