#pragma once

// A PLY file holds a cloud, a mesh or Gaussian splats; only its header tells which.

#include "base/function_ref.h"
#include "base/progress.h"
#include "codec/splat/gaussian.h"
#include "core/data/mesh_data.h"
#include "core/data/point_cloud.h"

namespace qeb {

// Both look at the first 64 KiB only, and answer false if no header ends there.
Result<bool> ply_is_gaussian_splat(const fs::path& path);
Result<bool> ply_has_faces(const fs::path& path);

// The origin is the first point. In a binary file every further scalar property but normals and alpha becomes an
// attribute.
Result<PointCloud> read_ply_cloud(const fs::path& path, Progress& progress);

// The origin is the first vertex. Polygons are cut into fans, and damaged ones left out.
Result<MeshData> read_ply_mesh(const fs::path& path, Progress& progress);

// The layout of the 3D Gaussian Splatting trainer, with properties in any order. `admit` may refuse the number of
// splats before anything is allocated for them.
Result<std::vector<Gaussian>> decode_ply_gaussians(Bytes file, FunctionRef<Status(uint64_t)> admit);

}  // namespace qeb
