#pragma once

#include "core/data/mesh_data.h"

namespace qeb {

// One flat convex polygon for each planar segment. `labels` has one entry per position and `colours` one per segment;
// other labels are ignored. The origin is left to the caller.
MeshData mesh_planar_segments(std::span<const Vec3> positions, std::span<const uint32_t> labels,
                              std::span<const Rgb8> colours);

}  // namespace qeb
