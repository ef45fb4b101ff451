#pragma once

#include "base/math.h"

namespace qeb {

// The octahedral encoding of a direction (Meyer et al. 2010), 16 bits for each of its two coordinates. The normals
// cache and the surfel shaders both read it.
uint32_t pack_normal(Vec3 normal);
Vec3 unpack_normal(uint32_t packed);

}  // namespace qeb
