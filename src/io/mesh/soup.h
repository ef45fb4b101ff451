#pragma once

// The independent, coloured triangles that the IFC and STEP readers collect in world coordinates.

#include <array>

#include "base/result.h"
#include "core/data/mesh_data.h"

namespace qeb {

struct SoupTriangle {
  std::array<DVec3, 3> corners;  // In metres.
  Rgba8 colour;
};

class TriangleSoup {
 public:
  // Passes over a triangle without area or beyond the range of floats, and all of them once memory has run short.
  void push_triangle(DVec3 a, DVec3 b, DVec3 c, Rgba8 colour);

  // Removes the triangles from `first` on and returns them.
  std::vector<SoupTriangle> take_from(size_t first);

  std::span<const SoupTriangle> triangles() const { return triangles_; }

  // A failure once the memory guard has refused to let the soup grow.
  const Status& status() const { return status_; }

 private:
  bool make_room();

  std::vector<SoupTriangle> triangles_;
  Status status_;
};

// A flat-shaded mesh with three vertices of its own for each triangle, about the centre of its bounds.
MeshData triangles_to_mesh(const TriangleSoup& soup);

}  // namespace qeb
