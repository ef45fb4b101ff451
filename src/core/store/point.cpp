#include "core/store/point.h"

#include "base/parallel.h"

namespace qeb {
namespace {

template <class PositionAt>
Bounds finite_bounds(size_t count, PositionAt position_at) {
  const auto partials = parallel_map_chunks(count, 4 * kDefaultChunkSize, [&](Chunk chunk) {
    Bounds partial;
    for (size_t i = chunk.begin; i < chunk.end; ++i) {
      if (const Vec3 position = position_at(i); is_finite(position)) partial.add(position);
    }
    return partial;
  });
  Bounds bounds;
  for (const Bounds& partial : partials) bounds.add(partial);
  return bounds;
}

}  // namespace

Bounds bounds_of(Points points) {
  return finite_bounds(points.size(), [&](size_t i) { return points[i].pos; });
}

Bounds bounds_of(std::span<const Vec3> positions) {
  return finite_bounds(positions.size(), [&](size_t i) { return positions[i]; });
}

}  // namespace qeb
