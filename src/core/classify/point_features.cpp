#include "core/classify/point_features.h"

#include "core/grid/interval.h"
#include "core/store/point.h"

namespace qeb {
namespace {

constexpr float kTiny = 1e-9f;

float unit_clamped(float value) { return std::clamp(value, 0.0f, 1.0f); }

struct Spectrum {
  float l1;
  float l2;
  float l3;

  explicit Spectrum(const PrincipalAxes& axes)
      : l1(std::max(axes.values[2], kTiny)), l2(axes.values[1]), l3(axes.values[0]) {}

  float sum() const { return l3 + l2 + l1; }
  float linearity() const { return unit_clamped((l1 - l2) / l1); }
  float planarity() const { return unit_clamped((l2 - l3) / l1); }

  float entropy() const {
    float entropy = 0;
    for (const float value : {l3, l2, l1}) {
      const float share = std::max(value / sum(), kTiny);
      entropy -= share * std::log(share);
    }
    return entropy;
  }
};

void set_near_shape(PointFeatures& features, const PrincipalAxes& axes, Vec3 up) {
  const Spectrum spectrum(axes);
  features.linearity = spectrum.linearity();
  features.planarity = spectrum.planarity();
  features.sphericity = unit_clamped(spectrum.l3 / spectrum.l1);
  features.anisotropy = unit_clamped((spectrum.l1 - spectrum.l3) / spectrum.l1);
  features.omnivariance = std::pow(spectrum.l3 * spectrum.l2 * spectrum.l1, 1.0f / 3);
  features.eigenentropy = spectrum.entropy();
  features.curvature_change = unit_clamped(spectrum.l3 / spectrum.sum());
  features.verticality = unit_clamped(1 - std::abs(glm::dot(axes.normal(), up)));
  features.direction_verticality = std::min(std::abs(glm::dot(axes.direction(), up)), 1.0f);
}

void set_wide_shape(PointFeatures& features, const PrincipalAxes& axes, Vec3 up) {
  features.linearity_wide = Spectrum(axes).linearity();
  features.planarity_wide = Spectrum(axes).planarity();
  features.verticality_wide = unit_clamped(1 - std::abs(glm::dot(axes.normal(), up)));
}

void for_each_local_frame(Positions points, float radius, FunctionRef<void(uint32_t, const PrincipalAxes&)> visit) {
  const VoxelGrid grid = voxel_point_lists(points, radius);
  grid.for_each_point([&](GridPoint point) {
    if (const auto axes = local_frame(grid, point, radius)) visit(point.index, *axes);
  });
}

void set_density(Positions points, Vec3 origin, float cell, float PointFeatures::* density,
                 std::span<PointFeatures> features) {
  const CellPartition partition = partition_points(points, origin, cell);
  const std::vector<uint32_t> counts = count_labels(partition.cell_of, partition.cells.size());

  const SortedCells sorted(partition.cells.keys());
  std::vector<float> densities(sorted.size());
  sorted.for_each_block([&](size_t place, const CellBlock& block) {
    uint32_t around = 0;
    for (const Run run : block) {
      for (size_t other = run.begin; other < run.end; ++other) around += counts[sorted.number_at(other)];
    }
    densities[sorted.number_at(place)] = std::log1p(static_cast<float>(around));
  });
  parallel_for(points.size(), [&](size_t i) { features[i].*density = densities[partition.cell_of[i]]; });
}

void set_height_ranges(Positions points, Vec3 origin, std::span<PointFeatures> features) {
  constexpr float kCubesPerMetre = 1.25f;
  const CellPartition cubes =
      partition_by_key(points.size(), [&](size_t i) { return floor_key((points[i] - origin) * kCubesPerMetre); });
  std::vector<Interval> heights(cubes.cells.size());
  for (size_t i = 0; i < points.size(); ++i) heights[cubes.cell_of[i]].add(features[i].height_above_ground);
  parallel_for(points.size(), [&](size_t i) { features[i].height_range = heights[cubes.cell_of[i]].length(); });
}

}  // namespace

std::optional<PrincipalAxes> local_frame(const VoxelGrid& grid, GridPoint centre, float radius) {
  constexpr size_t kMinPoints = 5;
  constexpr size_t kMaxPoints = 31;

  std::array<Vec3, kMaxPoints> storage;
  const std::span<Vec3> points = grid.gather_neighbourhood(centre, radius, storage);
  if (points.size() < kMinPoints) return std::nullopt;
  Vec3 sum{};
  for (Vec3& point : points) sum += point -= centre.pos;
  const Vec3 mean = sum / static_cast<float>(points.size());
  Scatter<float> scatter;
  for (const Vec3 point : points) scatter.add(point - mean);

  PrincipalAxes axes = principal_axes(scatter);
  for (float& value : axes.values) value = std::max(value, 0.0f);
  return axes;
}

std::vector<PointFeatures> point_features(Positions points, Vec3 up, FeatureRadii radii, const GroundGrid& ground) {
  up = up_frame(up).up;
  auto features = parallel_map(points.size(), [&](size_t i) {
    return PointFeatures{.height_above_ground = height_above_ground(ground, points[i])};
  });
  for_each_local_frame(points, radii.near,
                       [&](uint32_t i, const PrincipalAxes& axes) { set_near_shape(features[i], axes, up); });
  for_each_local_frame(points, radii.wide,
                       [&](uint32_t i, const PrincipalAxes& axes) { set_wide_shape(features[i], axes, up); });

  const Vec3 origin = bounds_of(points).min;
  set_density(points, origin, 0.5f, &PointFeatures::density_fine, features);
  set_density(points, origin, 1, &PointFeatures::density_mid, features);
  set_density(points, origin, 2, &PointFeatures::density_coarse, features);
  set_height_ranges(points, origin, features);
  return features;
}

std::vector<PointFeatures> features_over_lowest_ground(const RepGrid& grid, Vec3 up) {
  return point_features(grid.reps, up, grid.cell, build_ground_grid(grid.reps, up, kLowestGroundCellMetres));
}

}  // namespace qeb
