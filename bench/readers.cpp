#include <numeric>

#include "bench.h"
#include "core/data/mesh_geometry.h"
#include "core/lod/build.h"
#include "fixtures/laz_writer.h"
#include "io/cache/index_cache.h"
#include "io/cache/location.h"
#include "io/las/header.h"
#include "io/ooc/build.h"
#include "io/preview.h"
#include "load_points.h"

namespace qeb::bench {
namespace {

constexpr uint64_t kPreviewPoints = 4'000'000;

// What opening a file for the first time does.
Result<PointStore> build_index(const fs::path& path) {
  Progress progress;
  if (auto store = QEB_TRY(build_store_out_of_core(path, progress))) return *std::move(store);
  const uint64_t key = source_key(path);
  auto store = QEB_TRY(build_point_store(QEB_TRY(load_points(path))));
  QEB_TRY(save_point_store_cache(path, key, store));
  return store;
}

const Case read_case("read", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  Progress progress;
  const auto data = QEB_TRY(meter.measure([&] { return load_file(arguments[0], progress); }));
  if (const auto* cloud = std::get_if<PointCloud>(&data)) return cloud->points.size();
  if (const auto* splats = std::get_if<SplatSet>(&data)) return splats->count;
  // Beside the figures of other readers: square metres, once the reader has converted the file's unit.
  const auto& mesh = std::get<MeshData>(data);
  const auto areas = triangle_areas(mesh);
  meter.report(
      fmt::format("triangles={} area={:.6f}", mesh.triangle_count(), std::accumulate(areas.begin(), areas.end(), 0.0)));
  return mesh.positions.size();
});

const Case index_case("index", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  for (const fs::path& cache : cache_candidates(arguments[0])) os::remove_file(cache);
  meter.report(fmt::format("budget_mb={}", ooc_build_budget() >> 20));
  return QEB_TRY(meter.measure([&] { return build_index(arguments[0]); })).point_count;
});

const Case reopen_case("reopen", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  if (!open_point_store_cache(arguments[0])) QEB_TRY(build_index(arguments[0]));
  const auto store = meter.measure([&] { return open_point_store_cache(arguments[0]); });
  if (!store) return fail("the index of {} did not open", arguments[0]);
  return store->point_count;
});

// Until the first preview is ready to be drawn.
const Case preview_case("preview", "FILE", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  return meter.measure([&]() -> Result<uint64_t> {
    Progress progress;
    auto cloud = load_preview(arguments[0], kPreviewPoints, progress);
    if (!cloud) return fail("{} gets no preview", arguments[0]);
    return QEB_TRY(build_point_store(*std::move(cloud))).point_count;
  });
});

const Case make_laz_case("make-laz", "IN.las OUT.laz", [](Arguments arguments, Meter& meter) -> Result<uint64_t> {
  const auto las = QEB_TRY(os::MappedFile::open(arguments[0]));
  const auto laz = QEB_TRY(meter.measure([&] { return fixtures::compress_las(las.bytes()); }));
  QEB_TRY(os::write_file(arguments[1], laz));
  return QEB_TRY(parse_versioned_las_header(laz)).point_count;
});

}  // namespace
}  // namespace qeb::bench
