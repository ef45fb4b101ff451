#pragma once

// Size levels: sparse regions get large discs that close into a surface, dense ones small discs that stay sharp.

#include "core/store/point_store.h"

namespace qeb {

// Level L stands for the radius 2^(L / 10 − 12); the point shader decodes it alike.
inline float radius_of_size_level(uint8_t level) { return std::exp2(level / 10.0f - 12); }
inline uint8_t size_level_of(float radius) { return saturate_cast<uint8_t>(std::round((std::log2(radius) + 12) * 10)); }

// Writes into each point's alpha byte the level of its local spacing, with no radius above `cap`. `points` are in the
// store order of `nodes`. If memory is short, every point gets level 0. Beyond the points it needs about
// `working_bytes`, or the most that one part of the cloud takes, if that is more; a smaller value only slows it down.
void measure_point_sizes(std::span<PackedPoint> points, std::span<const LodNode> nodes, float cap,
                         uint64_t working_bytes = UINT64_MAX);

}  // namespace qeb
