#pragma once

#include "core/data/mesh_data.h"

namespace qeb {

enum class Closure {
  Gaps,   // Fill the gaps that sampling leaves, and nothing else.
  Holes,  // Also cap the holes of a surface that is closed but for them.
  Solid,  // Also give what is still open a back, so that everything is watertight.
};

// Takes the positions, colours and indices of a mesh with at most two triangles on an edge, and makes it a manifold
// without specks, closed as far as asked, with vertex normals. `resolution` is the size of its smallest real feature.
void repair_mesh(MeshData& mesh, Closure closure, float resolution);

}  // namespace qeb
