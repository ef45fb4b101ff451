#pragma once

#include "base/progress.h"
#include "core/data/mesh_data.h"

namespace qeb {

// Binary or ASCII STL as a grey mesh with three vertices of its own per triangle, centred on the bounds.
Result<MeshData> read_stl(const fs::path& path, Progress& progress);

}  // namespace qeb
