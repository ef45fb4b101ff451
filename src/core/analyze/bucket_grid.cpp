#include "core/analyze/bucket_grid.h"

namespace qeb {
namespace {

constexpr size_t kPointsPerBucket = 24;

}  // namespace

BucketGrid::BucketGrid(PositionView points)
    : tree_(points, kPointsPerBucket, [&](uint32_t i) { return Bounds{points[i], points[i]}; }),
      points_(tree_.items().size()) {
  parallel_for(points_.size(), [&](size_t slot) { points_[slot] = points[point_index(slot)]; });
}

std::optional<Neighbour> BucketGrid::nearest(Vec3 query, float reach, uint32_t guess) const {
  Neighbour best{kMaxU32, reach * reach};
  const auto consider = [&](uint32_t slot) {
    const float distance_squared = length_squared(points_[slot] - query);
    if (distance_squared < best.distance_squared) best = {slot, distance_squared};
  };
  if (guess < size()) consider(guess);
  tree_.search(query, best.distance_squared, consider);
  return best.slot == kMaxU32 ? std::nullopt : std::optional(best);
}

std::span<Neighbour> BucketGrid::neighbours_of(uint32_t slot, std::span<Neighbour> out) const {
  if (out.empty()) return out;
  const Vec3 centre = points_[slot];
  size_t found = 0;
  float reach_squared = kInfinity;
  tree_.search(centre, reach_squared, [&](uint32_t other) {
    const float distance_squared = length_squared(points_[other] - centre);
    if (!(distance_squared < reach_squared) || other == slot) return;
    size_t place = found < out.size() ? found++ : found - 1;
    for (; place > 0 && out[place - 1].distance_squared > distance_squared; --place) out[place] = out[place - 1];
    out[place] = {other, distance_squared};
    if (found == out.size()) reach_squared = out.back().distance_squared;
  });
  return out.first(found);
}

void BucketGrid::for_each_neighbourhood(size_t count,
                                        FunctionRef<void(uint32_t, std::span<const Neighbour>)> visit) const {
  constexpr size_t kPointsPerTask = 2048;
  parallel_chunks(size(), kPointsPerTask, [&](Chunk chunk) {
    std::vector<Neighbour> scratch(std::min(count, size()));
    for (size_t slot = chunk.begin; slot < chunk.end; ++slot) visit(point_index(slot), neighbours_of(slot, scratch));
  });
}

}  // namespace qeb
