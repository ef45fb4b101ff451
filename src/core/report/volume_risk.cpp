#include "core/report/volume_risk.h"

#include <algorithm>

namespace qeb {
namespace {

constexpr size_t kMaxHotCells = 64;
constexpr double kLeastHeightDifference = 1e-6;
constexpr double kLeastVolume = 1e-9;

std::vector<HotCell> find_hot_cells(const HeightGrid& all, const HeightGrid& material, const Datum& datum) {
  std::vector<HotCell> hot_cells;
  for (size_t i = 0; i < all.cells.size(); ++i) {
    const double difference = all.cells[i].mean() - material.cells[i].mean();
    if (!(std::abs(difference) >= kLeastHeightDifference)) continue;
    hot_cells.push_back({.volume = all.cell_size * all.cell_size * difference,
                         .centre = datum.position_at(all.centre_of(i), material.cells[i].mean()),
                         .height_diff = static_cast<float>(difference),
                         .points = all.cells[i].count,
                         .material_points = material.cells[i].count});
  }
  std::ranges::stable_sort(hot_cells, std::greater(), [](const HotCell& cell) { return std::abs(cell.volume); });
  hot_cells.resize(std::min(hot_cells.size(), kMaxHotCells));
  return hot_cells;
}

}  // namespace

std::optional<VolumeRisk> volume_at_risk(PositionView points, std::span<const uint8_t> class_labels,
                                         MaterialFlags material_flags, std::span<const Vec3> polygon, Vec3 up,
                                         VolumeBase base) {
  if (class_labels.size() != points.size()) return std::nullopt;
  const size_t stride = std::max<size_t>(div_ceil(points.size(), kMaxVolumePoints), 1);
  VolumeRisk risk{.all_points = polygon_volume(polygon, points, stride, up, base)};
  if (risk.all_points.points_inside == 0) return std::nullopt;

  std::vector<Vec3> material;
  for (size_t i = 0; i < points.size(); i += stride) {
    if (class_labels[i] < material_flags.size() && material_flags[class_labels[i]]) material.push_back(points[i]);
  }
  risk.material = polygon_volume(polygon, material, 1, up, base);
  risk.difference = risk.all_points.net - risk.material.net;
  risk.share =
      std::abs(risk.difference) / std::max({std::abs(risk.all_points.net), std::abs(risk.material.net), kLeastVolume});

  const VolumeBoundary boundary(polygon, up, base);
  const auto all_heights = bin_heights(boundary, points, stride, risk.all_points.cell);
  const auto material_heights = bin_heights(boundary, material, 1, risk.all_points.cell);
  if (all_heights && material_heights) risk.hot_cells = find_hot_cells(*all_heights, *material_heights, boundary.datum);
  return risk;
}

}  // namespace qeb
