#pragma once

#include "base/progress.h"
#include "core/data/loaded_data.h"
#include "io/file_kind.h"

namespace qeb {

// Reads a whole file with the reader of its kind, on the calling thread and the worker pool. Where a fast reader
// refuses a file, the general one behind it is tried, unless the load was cancelled.
Result<LoadedData> load_file(const fs::path& path, Progress& progress);

}  // namespace qeb
