#pragma once

#include "core/data/mesh_data.h"

namespace qeb {

// A copy of the mesh, vertex colours included, with a square atlas of `texture_size` pixels a side in which every
// texel has the colour of the nearest point. The points share the mesh's origin. None when there are no points or not
// one colour for each, when the mesh has no area, or when its triangles would get too few texels each.
std::optional<MeshData> bake_mesh_texture(const MeshData& mesh, std::span<const Vec3> positions,
                                          std::span<const Rgb8> colours, uint32_t texture_size);

}  // namespace qeb
