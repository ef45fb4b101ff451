#pragma once

#include "core/data/point_cloud.h"
#include "support/support.h"

namespace qeb::test {

// A cloud of `position_at(i)` for i below `count`, with true bounds and an "id" column that holds i.
template <class PositionAt>
PointCloud make_cloud(size_t count, PositionAt position_at) {
  PointCloud cloud;
  LargeVector<float> ids(count);
  for (size_t i = 0; i < count; ++i) {
    cloud.points.push_back({position_at(i), with_alpha(i * 2654435761u, 255)});
    ids[i] = static_cast<float>(i);
  }
  cloud.attributes.push_back({"id", std::move(ids)});
  cloud.set_bounds(bounds_of(cloud.points));
  return cloud;
}

// Blobs of very different densities scattered over a hundred metres.
inline PointCloud clustered_cloud(size_t count) {
  Random random;
  std::array<Vec3, 12> centres;
  for (Vec3& centre : centres) centre = {random.uniform(-50, 50), random.uniform(-50, 50), random.uniform(0, 10)};
  return make_cloud(count, [&](size_t) {
    const size_t blob = random.below(centres.size());
    return centres[blob] + Vec3{random.normal(), random.normal(), random.normal(0.2f)} * (0.1f + blob);
  });
}

}  // namespace qeb::test
