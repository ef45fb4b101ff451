#pragma once

#include "gpu/handles.h"

namespace qeb {

// Points that one draw call takes from a buffer of `PackedPoint`s.
struct PointBatch {
  gpu::Buffer points;
  gpu::Buffer normals;  // One packed normal per point of `points`, or null.
  uint64_t first;
  uint32_t count;
};

}  // namespace qeb
