#pragma once

#include "base/progress.h"
#include "core/data/mesh_data.h"

namespace qeb {

// Wavefront OBJ: positions, vertex colours, normals and faces, centred on the bounds. Materials are not read.
Result<MeshData> read_obj(const fs::path& path, Progress& progress);

}  // namespace qeb
