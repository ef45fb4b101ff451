#include "base/format.h"
#include "bench.h"
#include "core/lod/build.h"
#include "core/lod/sample.h"
#include "core/measure/volume.h"
#include "load_points.h"

namespace qeb::bench {
namespace {

// Under an octagon that takes in most of the cloud.
const Case kVolume("volume", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  constexpr int kCorners = 8;
  const PointStore store = QEB_TRY(build_point_store(QEB_TRY(load_points(arguments[0]))));
  const PointCloud sample = sample_store_by_lod(store, kMaxVolumePoints);
  std::vector<Vec3> polygon;
  for (int corner = 0; corner < kCorners; ++corner) {
    const float angle = kTau * (corner + 0.5f) / kCorners;
    polygon.push_back(store.bounds().centre() +
                      store.bounds().size() / 2.0f * Vec3(std::cos(angle), std::sin(angle), 0));
  }
  const VolumeFigures volume =
      meter.measure([&] { return polygon_volume(polygon, sample.points, 1, kZUp, VolumeBase::Fitted); });
  fmt::print("inside={} net={:.1f}\n", volume.points_inside, volume.net);
  return sample.points.size();
});

}  // namespace
}  // namespace qeb::bench
