#pragma once

// Merging sorted runs into one file. Records of equal key come in the order of their runs, so every way of merging
// gives the same bytes. Each adds the records to `progress` and stops at a cancel.

#include "base/progress.h"
#include "io/ooc/record.h"

namespace qeb {

// Picks the way that suits the runs, and deletes them once they are merged.
Status merge_runs(std::span<const fs::path> runs, const fs::path& output, uint64_t memory_budget, Progress& progress);

// Maps the runs and merges ranges of keys side by side.
Status merge_in_parallel(std::span<const fs::path> runs, const fs::path& output, Progress& progress);

// Takes any number of runs: one is open at a time, and their buffers share `memory_budget`.
Status merge_serially(std::span<const fs::path> runs, const fs::path& output, uint64_t memory_budget,
                      Progress& progress);

}  // namespace qeb
