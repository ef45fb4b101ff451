#pragma once

#include <variant>

#include "core/data/mesh_data.h"
#include "core/data/point_cloud.h"
#include "core/data/splat_set.h"

namespace qeb {

// What reading one file yields.
using LoadedData = std::variant<PointCloud, SplatSet, MeshData>;

}  // namespace qeb
