#pragma once

#include "base/result.h"
#include "core/data/loaded_data.h"

namespace qeb {

// Reads all the scenes of a glTF 2.0 or GLB file: as one mesh with the first base-colour texture if it has triangles,
// otherwise as a cloud with source cameras. The origin is zero.
Result<LoadedData> load_gltf(const fs::path& path);

}  // namespace qeb
