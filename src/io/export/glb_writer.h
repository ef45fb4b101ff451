#pragma once

// Binary glTF 2.0.

#include "base/result.h"
#include "core/data/mesh_data.h"

namespace qeb {

// One node, translated to the mesh's origin, with vertex colours and, if every vertex has texture coordinates, the
// texture. Viewers multiply the two.
Status export_glb_mesh(const fs::path& path, const MeshData& mesh);

struct WrittenLevel {
  fs::path path;
  uint64_t triangle_count;
};

// For "tree.glb" writes "tree_LOD0.glb", "tree_LOD1.glb" and so on. The levels before a failure stay on disk.
Result<std::vector<WrittenLevel>> export_glb_lod_chain(const fs::path& path, std::span<const MeshData> levels);

}  // namespace qeb
