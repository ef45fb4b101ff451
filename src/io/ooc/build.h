#pragma once

// Indexing a cloud that is too large for memory: sorted runs on disk, their merge, and the index written from that.

#include "base/progress.h"
#include "core/store/point_store.h"

namespace qeb {

// Writes the index cache of a LAS, LAZ or E57 file and maps it. None if the file is of another kind or small enough
// to be indexed in memory. After a failure the caller may still try that, unless the failure is a cancellation. An
// unsuccessful build leaves the old index and no other file.
Result<std::optional<PointStore>> build_store_out_of_core(const fs::path& path, Progress& progress);

// The build itself, whatever the size of the file.
Status write_index_out_of_core(const fs::path& path, uint64_t node_capacity, Progress& progress);

// In bytes, from QEB_RAM_BUDGET_MB.
uint64_t ooc_ram_budget();

// What an out-of-core build keeps its memory within, apart from a fixed amount: the RAM budget, or the least that the
// build can work in if the budget is smaller.
uint64_t ooc_build_budget();

// The points sorted at once, from QEB_OOC_CHUNK_PTS or else the budget.
uint64_t ooc_chunk_points();

}  // namespace qeb
