#pragma once

#include "base/progress.h"
#include "core/data/mesh_data.h"

namespace qeb {

// The building elements of an IFC model as one mesh in metres, coloured by their styles or else by their types.
// Geometry that cannot be meshed is named in one warning; the load fails only if nothing could be.
Result<MeshData> load_ifc(const fs::path& path, Progress& progress);

}  // namespace qeb
