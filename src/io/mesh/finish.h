#pragma once

// What the readers of polygon meshes share.

#include "base/progress.h"
#include "core/data/mesh_data.h"

namespace qeb {

Status require_mesh_memory(uint64_t vertex_count, uint64_t triangle_count);

// Cuts a polygon into triangles around its first corner.
template <class Corner>
void append_fan(std::span<const Corner> polygon, std::vector<Corner>& triangles) {
  for (size_t i = 2; i < polygon.size(); ++i)
    triangles.insert(triangles.end(), {polygon[0], polygon[i - 1], polygon[i]});
}

// Drops the triangles with a corner that is not finite, and fails with `if_empty` when none is left. Sets the bounds
// and, unless the normals came from the file, adds the triangles' area-weighted normals to them and normalises them.
Result<MeshData> finish_mesh(MeshData mesh, bool has_file_normals, std::string_view if_empty, Progress& progress);

}  // namespace qeb
