#include "app/load/dataset.h"

#include "core/lod/build.h"

namespace qeb {
namespace {

constexpr size_t kFramingSamples = 50'000;

template <class PositionAt>
ViewSphere frame_positions(size_t count, PositionAt position_at, const Bounds& bounds) {
  std::vector<Vec3> sample;
  for (size_t i = 0; i < count; i += std::max<size_t>(1, count / kFramingSamples)) sample.push_back(position_at(i));
  return robust_view_sphere(std::move(sample), sphere_around(bounds, 1));
}

ViewSphere frame_points(Points points, const Bounds& bounds) {
  return frame_positions(points.size(), [&](size_t i) { return points[i].pos; }, bounds);
}

}  // namespace

const Extent& LoadedDataset::extent() const {
  return *std::visit([](const Extent& extent) { return &extent; }, data);
}

LayerKind LoadedDataset::kind() const {
  if (std::holds_alternative<PointStore>(data)) return LayerKind::PointCloud;
  return std::holds_alternative<SplatSet>(data) ? LayerKind::GaussianSplat : LayerKind::Mesh;
}

uint64_t LoadedDataset::count() const {
  if (const auto* store = std::get_if<PointStore>(&data)) return store->point_count;
  if (const auto* splats = std::get_if<SplatSet>(&data)) return splats->count;
  return std::get<MeshData>(data).positions.size();
}

Result<LoadedDataset> make_dataset(std::string name, LoadedData data, Progress* progress) {
  if (auto* mesh = std::get_if<MeshData>(&data)) {
    const ViewSphere sphere = sphere_around(mesh->bounds());
    return LoadedDataset{std::move(name), std::move(*mesh), sphere};
  }
  if (auto* splats = std::get_if<SplatSet>(&data)) {
    const auto position_at = [&](size_t i) { return splats->positions[i]; };
    const ViewSphere sphere = frame_positions(splats->positions.size(), position_at, splats->bounds());
    return LoadedDataset{std::move(name), std::move(*splats), sphere};
  }

  auto& cloud = std::get<PointCloud>(data);
  LoadedDataset dataset{.name = std::move(name),
                        .view_sphere = frame_points(cloud.points, cloud.bounds()),
                        .source_cameras = std::move(cloud.cameras)};
  if (progress) progress->stage = LoadStage::Indexing;
  dataset.data = QEB_TRY(build_point_store(std::move(cloud), kNodeCapacity, progress));
  return dataset;
}

LoadedDataset make_dataset(std::string name, PointStore store) {
  // The root's representatives are spread over the whole cloud, and reading them leaves the rest of a map untouched.
  const size_t root_count = store.nodes.empty() ? 1 : std::max<size_t>(store.nodes.front().count, 1);
  const ViewSphere sphere =
      frame_points(store.points.slice().first(std::min(root_count, store.points.size())), store.bounds());
  return {std::move(name), std::move(store), sphere};
}

}  // namespace qeb
