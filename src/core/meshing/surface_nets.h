#pragma once

#include <array>

#include "core/data/mesh_data.h"

namespace qeb {

// A grid cell through which a surface passes. Bits 0, 1 and 2 of a corner's number are its steps along x, y and z.
struct CrossedCell {
  IVec3 key;
  std::array<float, 8> field;  // At the corners; negative inside. Cells that share a corner must agree on it.
  Rgb8 colour;
};

// Bit i is set where corner i is inside.
inline uint8_t inside_corners(const std::array<float, 8>& field) {
  uint8_t inside = 0;
  for (int corner = 0; corner < 8; ++corner) inside |= (field[corner] < 0) << corner;
  return inside;
}

// The zero surface as positions, colours and indices, facing outward. Corner 0 of a cell lies at `key` × `cell`. No
// edge has more than two triangles; the surface has a border wherever cells are missing.
MeshData surface_nets(std::span<const CrossedCell> cells, float cell);

}  // namespace qeb
