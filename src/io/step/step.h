#pragma once

#include "base/progress.h"
#include "core/data/mesh_data.h"

namespace qeb {

// Every placed shell of a STEP model as one grey mesh in metres, each to a thousandth of its own diagonal. Shells that
// cannot be meshed are counted in one warning; the load fails only if none could be.
Result<MeshData> load_step(const fs::path& path, Progress& progress);

}  // namespace qeb
