#pragma once

#include "core/grid/cell_index.h"

namespace qeb {

// The signed coordinate axis across which most planar segments lie flat, pointing away from the dominant plane.
// Without any flat segment it is +X.
Vec3 up_axis_from_segments(Positions points, std::span<const Vec3> colours, std::span<const uint32_t> labels,
                           size_t seg_count);

// The same, on an even sample of a large cloud.
Vec3 detect_up_axis(Positions points, std::span<const Vec3> colours, std::span<const uint32_t> labels,
                    size_t seg_count);

}  // namespace qeb
