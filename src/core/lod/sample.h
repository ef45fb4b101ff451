#pragma once

#include "core/data/point_cloud.h"
#include "core/store/point_store.h"

namespace qeb {

// The coarsest nodes that together hold at most `budget` points, in the order in which they are sampled.
std::vector<LodNode> sample_nodes(const PointStore& store, uint64_t budget);

// The per-point values of those nodes, from a list in store order.
template <class Vector, class T>
Vector gather_nodes(std::span<const LodNode> nodes, std::span<const T> values) {
  size_t count = 0;
  for (const LodNode& node : nodes) count += node.count;
  Vector gathered(count);
  auto next = gathered.begin();
  for (const LodNode& node : nodes) {
    QEB_CHECK(range_fits(node.first, node.count, 1, values.size()));
    next = std::ranges::copy(values.subspan(node.first, node.count), next).out;
  }
  return gathered;
}

// An evenly thinned copy of at most `budget` points with their attributes. It keeps the bounds of the whole store.
PointCloud sample_store_by_lod(const PointStore& store, uint64_t budget);

}  // namespace qeb
