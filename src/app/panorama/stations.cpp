#include "app/panorama/stations.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

#include "core/grid/cell_index.h"

namespace qeb {
namespace {

constexpr size_t kSampledPoints = 2'000'000;

constexpr float kMobileColumnMetres = 1.5f;
constexpr float kMinCameraHeightMetres = 0.4f;
constexpr float kMaxCameraHeightMetres = 3.5f;

constexpr float kScanColumnMetres = 3;
constexpr float kAssumedScannerHeightMetres = 2;

CellKey mobile_column(Vec3 position) { return floor_key(Vec3(Vec2(position) / kMobileColumnMetres, 0)); }

CellKey scan_column(Vec3 position) { return floor_key(glm::trunc(Vec3(Vec2(position) / kScanColumnMetres, 0))); }

// The heights of a sample of the cloud, by the upright column that they lie in.
class HeightColumns {
 public:
  HeightColumns(Points points, CellKey (*column_of)(Vec3)) : column_of_(column_of) {
    const size_t stride = std::max<size_t>(points.size() / kSampledPoints, 1);
    const CellPartition sample = partition_by_key(div_ceil(points.size(), stride), [&](size_t i) {
      const Vec3 position = points[i * stride].pos;
      return is_finite(position) ? std::optional(column_of(position)) : std::nullopt;
    });
    columns_ = sample.cells;
    heights_.resize(columns_.size());
    for (size_t i = 0; i < sample.cell_of.size(); ++i) {
      if (sample.cell_of[i] != kNoIndex) heights_[sample.cell_of[i]].push_back(points[i * stride].pos.z);
    }
  }

  // In the column of `position` or the eight next to it.
  bool has_points_around(Vec3 position) const {
    if (!is_finite(position)) return false;
    for (const int dx : {-1, 0, 1}) {
      for (const int dy : {-1, 0, 1}) {
        if (columns_.contains(offset_key(column_of_(position), dx, dy))) return true;
      }
    }
    return false;
  }

  std::span<const float> heights_at(Vec3 position) const {
    const auto column = columns_.find(column_of_(position));
    return column ? heights_[*column] : std::span<const float>();
  }

 private:
  CellKey (*column_of_)(Vec3);
  CellIndex columns_;
  std::vector<std::vector<float>> heights_;
};

std::optional<float> floor_below(float camera_height, std::span<const float> heights) {
  std::optional<float> floor;
  for (const float height : heights) {
    const bool in_reach =
        height <= camera_height - kMinCameraHeightMetres && camera_height - height <= kMaxCameraHeightMetres;
    if (in_reach) floor = std::max(height, floor.value_or(height));
  }
  return floor;
}

}  // namespace

PanoramaStation make_station(std::string name, PanoImageSource source, DVec3 position, Vec4 orientation) {
  const Vec4 unit = normalize_or(orientation, Vec4(0, 0, 0, 1));
  return {.name = std::move(name),
          .source = std::move(source),
          .rotation = glm::transpose(glm::mat3_cast(Quat(unit.w, unit.x, unit.y, unit.z))),
          .position = position,
          .marker = position};
}

void place_mobile_stations(std::span<PanoramaStation> stations, Points points) {
  const HeightColumns columns(points, mobile_column);
  for (PanoramaStation& station : stations) {
    station.on_cloud = columns.has_points_around(station.position);
    station.marker.z =
        floor_below(station.position.z, columns.heights_at(station.position)).value_or(station.position.z);
  }
}

void place_scan_stations(std::span<PanoramaStation> stations, Points points) {
  const HeightColumns columns(points, scan_column);
  for (PanoramaStation& station : stations) {
    station.on_cloud = columns.has_points_around(station.position);
    const auto heights = columns.heights_at(station.position);
    station.marker.z = heights.empty() ? station.position.z - kAssumedScannerHeightMetres : std::ranges::min(heights);
  }
}

size_t count_on_cloud(std::span<const PanoramaStation> stations) {
  return std::ranges::count_if(stations, &PanoramaStation::on_cloud);
}

}  // namespace qeb
