#include "core/data/splat_set.h"

#include "base/parallel.h"

namespace qeb {

PointCloud pack_points(const SplatSet& splats) {
  QEB_CHECK(splats.positions.size() >= splats.count && splats.colors.size() >= splats.count);
  const auto channel = [](float value) { return saturate_cast<uint8_t>(value * 255); };

  PointCloud cloud;
  cloud.set_extent(splats);
  cloud.points.resize(splats.count);
  parallel_for(splats.count, [&](size_t i) {
    const Vec3 color = splats.colors[i];
    cloud.points[i] = {splats.positions[i], pack_color(channel(color.r), channel(color.g), channel(color.b))};
  });
  return cloud;
}

}  // namespace qeb
