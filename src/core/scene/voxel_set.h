#pragma once

#include <functional>

#include "core/data/mesh_data.h"

namespace qeb {

// A cloud as solid cubes. The grid starts at `bounds_min`; the bounds are those of the points.
struct VoxelSet : Extent {
  std::vector<PackedPoint> voxels;  // The centre and the average colour of each occupied cell.
  float cell = 0;
};

// `resolution` is the number of cells along the largest extent, at least 4. If `colour_of` is given, it supplies each
// point's colour by index, and points that it gives none are left out.
VoxelSet voxelize_points(Points points, DVec3 origin, uint32_t resolution,
                         const std::function<std::optional<Rgb8>(uint32_t)>& colour_of = {});

// The faces that no neighbouring voxel hides, each with vertices of its own so that it stays flat.
MeshData voxels_to_mesh(const VoxelSet& set);

}  // namespace qeb
