#include "core/grid/occupancy_grid.h"

namespace qeb {
namespace {

constexpr double kCellsAlongLongestAxis = 256;
constexpr double kMinCellMetres = 0.25;
constexpr size_t kSampledPoints = 4'000'000;

constexpr double kStepCells = 0.5;
constexpr double kEyeClearanceCells = 1;
// A target lies on a surface, which must not hide it.
constexpr double kTargetClearanceCells = 2;

// Distances along a ray.
struct Stretch {
  double from;
  double to;
};

Stretch clip_to_box(Stretch stretch, DVec3 origin, DVec3 direction, const DBounds& box) {
  for (int axis = 0; axis < 3; ++axis) {
    if (direction[axis] == 0) continue;
    const double at_min = (box.min[axis] - origin[axis]) / direction[axis];
    const double at_max = (box.max[axis] - origin[axis]) / direction[axis];
    stretch = {std::max(stretch.from, std::min(at_min, at_max)), std::min(stretch.to, std::max(at_min, at_max))};
  }
  return stretch;
}

}  // namespace

OccupancyGrid::OccupancyGrid(Points points, const Bounds& bounds) {
  if (bounds.empty() || !bounds.finite()) return;
  min_ = bounds.min;
  const DVec3 extent = DVec3(bounds.max) - min_;
  cell_ = std::max(max_component(extent) / kCellsAlongLongestAxis, kMinCellMetres);
  dims_ = IVec3(glm::ceil(extent / cell_)) + 1;
  occupied_.resize(dims_.x * dims_.y * dims_.z);
  for (size_t i = 0; i < points.size(); i += std::max<size_t>(points.size() / kSampledPoints, 1)) {
    if (const auto cell = cell_at(points[i].pos)) occupied_[*cell] = true;
  }
}

bool OccupancyGrid::hides(Vec3 target, Vec3 eye) const {
  const DVec3 origin = eye;
  const DVec3 sight = DVec3(target) - origin;
  const auto direction = try_normalize(sight);
  if (!direction) return false;

  const DBounds box{min_, min_ + DVec3(dims_) * cell_};
  const Stretch clear_of_ends{kEyeClearanceCells * cell_, glm::length(sight) - kTargetClearanceCells * cell_};
  const Stretch inside = clip_to_box(clear_of_ends, origin, *direction, box);

  // Steps count from the eye. The diagonal bounds their number where rounding at a vast distance would not.
  const double step = kStepCells * cell_;
  const double first = std::ceil(inside.from / step) * step;
  const double length = std::min(inside.to - first, box.diagonal());
  for (int i = 0; i * step < length; ++i) {
    const auto cell = cell_at(origin + *direction * (first + i * step));
    if (cell && occupied_[*cell]) return true;
  }
  return false;
}

std::optional<size_t> OccupancyGrid::cell_at(DVec3 position) const {
  const DVec3 scaled = (position - min_) / cell_;
  for (int axis = 0; axis < 3; ++axis) {
    if (!(scaled[axis] >= 0 && scaled[axis] < dims_[axis])) return std::nullopt;
  }
  const IVec3 cell(scaled);
  return cell.x + dims_.x * (cell.y + dims_.y * cell.z);
}

}  // namespace qeb
