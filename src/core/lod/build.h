#pragma once

#include "base/progress.h"
#include "core/data/point_cloud.h"
#include "core/lod/octree.h"

namespace qeb {

// Orders a cloud for level of detail and measures its point sizes. Columns without one value per point are dropped.
// Adds twice the point count to `progress`; never cancels. Fails only for more than `kMaxStorePoints` points.
Result<PointStore> build_point_store(PointCloud cloud, uint64_t reps = kNodeCapacity, Progress* progress = nullptr);

// Fails in plain words if a store cannot hold that many points.
Status check_store_capacity(uint64_t point_count);

// The subtree of `cube` over the points named in `order`, root first, with child indices counted from that root.
// Permutes `order` into store order; its first element goes to store position `start`.
std::vector<LodNode> build_octree_node(std::span<uint32_t> order, uint64_t start, Points points, const OctreeCube& cube,
                                       uint64_t reps, Progress* progress);

// Element s of the result is element order[s] of the input.
LargeVector<PackedPoint> par_reorder_points(Points points, std::span<const uint32_t> order);
LargeVector<float> par_reorder_values(const ValueColumn& column, std::span<const uint32_t> order);

}  // namespace qeb
