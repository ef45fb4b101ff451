#include "base/format.h"
#include "bench.h"
#include "core/analyze/denoise.h"
#include "core/analyze/deviation.h"
#include "core/lod/build.h"
#include "core/lod/sample.h"
#include "core/meshing/reconstruct.h"
#include "core/store/unpack.h"
#include "load_points.h"

namespace qeb::bench {
namespace {

const Case kCompare("compare", "FILE REFERENCE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  const PointCloud measured = QEB_TRY(load_points(arguments[0]));
  PointCloud reference = QEB_TRY(load_points(arguments[1]));
  for (PackedPoint& point : reference.points) point.pos = reference.world_position(point.pos) - measured.origin;

  Progress progress;
  const auto comparison =
      meter.measure([&] { return compare_with_cloud(measured.points, reference.points, 0.05f, progress); });
  fmt::print("mean={:.4f} p95={:.4f} max={:.4f}\n", comparison->stats.mean, comparison->stats.p95,
             comparison->stats.max);
  return measured.points.size();
});

const Case kDenoise("denoise", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  const PointCloud cloud = QEB_TRY(load_points(arguments[0]));
  const auto keep = meter.measure([&] { return denoise_points(cloud.points, {}); });
  fmt::print("removed={}\n", std::ranges::count(keep, 0));
  return cloud.points.size();
});

const Case kMesh("mesh", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  constexpr uint64_t kPointBudget = 500'000;
  const PointStore store = QEB_TRY(build_point_store(QEB_TRY(load_points(arguments[0]))));
  const PointCloud sample = sample_store_by_lod(store, kPointBudget);
  const auto positions = positions_of(sample.points);
  const auto colours = parallel_map(positions.size(), [&](size_t i) { return rgb_of(sample.points[i].color); });
  const auto mesh = meter.measure([&] { return clean_mesh(positions, colours, sample.origin, {}); });
  if (!mesh) return fail("the points gave no surface");
  fmt::print("triangles={}\n", mesh->triangle_count());
  return positions.size();
});

}  // namespace
}  // namespace qeb::bench
