#pragma once

#include "core/primitives/decomposition.h"

namespace qeb {

// A component seen obliquely from above, as dots.
struct TilePicture {
  std::vector<Vec3> dots;  // Furthest first. x and y (downwards) lie within `size`; z runs from 0 (far) to 1 (near).
  Vec2 size{};
  float dot_size = 0;  // About the distance between dots.
};

TilePicture picture_of_component(const PrimDecomposition& decomposition, uint32_t id);

// At most about `limit` of the representatives of the components, spread evenly over them.
std::vector<Vec3> sample_components(const PrimDecomposition& decomposition, std::span<const uint32_t> ids,
                                    size_t limit);

}  // namespace qeb
