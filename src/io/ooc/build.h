#pragma once

// Indexing a cloud that is too large for memory: sorted runs on disk, their merge, and the index written from that.

#include "base/progress.h"
#include "core/store/point_store.h"

namespace qeb {

// Writes the index cache of a LAS, LAZ or E57 file and maps it. None if the file is of another kind or small enough
// to be indexed in memory. After a failure the caller may still try that, unless the failure is a cancellation. An
// unsuccessful build leaves the old index and no other file.
Result<std::optional<PointStore>> build_store_out_of_core(const fs::path& path, Progress& progress);

}  // namespace qeb
