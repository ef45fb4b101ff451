#pragma once

// Points from meshes and from splats.

#include "core/data/mesh_data.h"
#include "core/data/splat_set.h"

namespace qeb {

// One unit normal and one colour per position.
struct OrientedSamples {
  std::vector<Vec3> positions;  // Relative to `origin`.
  std::vector<Vec3> normals;
  std::vector<Rgb8> colours;
  DVec3 origin{};
};

// `target` points spread evenly over the surface, in the vertex colours; empty for a mesh without area.
PointCloud sample_mesh_points(const MeshData& mesh, uint64_t target);

// About `target` points on the discs that the splats' two longer axes span, shared out by area and opacity. Every
// splat with a finite centre gives at least one.
OrientedSamples splats_to_points(const SplatSet& splats, uint64_t target);

// The median radius of the splats that are opaque enough to be surface; none without any.
std::optional<float> typical_splat_scale(const SplatSet& splats);

// Samples of those splats alone, about `spacing` apart and without normals.
OrientedSamples sample_opaque_splats(const SplatSet& splats, float spacing);

}  // namespace qeb
