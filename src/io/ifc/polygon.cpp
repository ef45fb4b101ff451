#include "io/ifc/polygon.h"

#include <numeric>

namespace qeb {
namespace {

double cross(DVec2 a, DVec2 b) { return a.x * b.y - a.y * b.x; }

// Measured from the first corner, or survey coordinates would drown a small face's area in rounding.
double doubled_area(std::span<const DVec2> polygon) {
  double sum = 0;
  for (size_t i = 2; i < polygon.size(); ++i) sum += cross(polygon[i - 1] - polygon[0], polygon[i] - polygon[0]);
  return sum;
}

class EarClipper {
 public:
  explicit EarClipper(std::span<const DVec2> polygon)
      : polygon_(polygon), sense_(doubled_area(polygon) >= 0 ? 1 : -1), left_(polygon.size()) {
    std::iota(left_.begin(), left_.end(), 0u);
  }

  std::vector<CornerTriple> clip() && {
    std::vector<CornerTriple> triangles;
    for (size_t place = 0; left_.size() > 3 && place < left_.size() && tests_ < kMaxTests;) {
      if (!is_ear(corner_at(place))) {
        ++place;
        continue;
      }
      triangles.push_back(counter_clockwise(corner_at(place)));
      left_.erase(left_.begin() + place);
      place = 0;
    }
    for (size_t i = 2; i < left_.size(); ++i) {
      const CornerTriple blade{left_[0], left_[i - 1], left_[i]};
      triangles.push_back(left_.size() == 3 ? counter_clockwise(blade) : blade);
    }
    return triangles;
  }

 private:
  static constexpr double kCollinear = 1e-14;

  // The search is cubic at worst. This is a fraction of a second, and far more than any building's outline takes.
  static constexpr uint64_t kMaxTests = 100'000'000;

  CornerTriple corner_at(size_t place) const {
    return {left_[(place + left_.size() - 1) % left_.size()], left_[place], left_[(place + 1) % left_.size()]};
  }

  CornerTriple counter_clockwise(CornerTriple corner) const {
    return sense_ > 0 ? corner : CornerTriple{corner[0], corner[2], corner[1]};
  }

  // Positive if `point` lies on the inner side of the edge.
  double side_of(uint32_t from, uint32_t to, uint32_t point) const {
    return sense_ * cross(polygon_[to] - polygon_[from], polygon_[point] - polygon_[from]);
  }

  bool is_ear(CornerTriple corner) {
    const auto [before, tip, after] = corner;
    ++tests_;
    if (!(side_of(before, tip, after) > kCollinear)) return false;
    for (const uint32_t other : left_) {
      ++tests_;
      const bool covered = side_of(after, before, other) >= -kCollinear && side_of(before, tip, other) >= -kCollinear &&
                           side_of(tip, after, other) >= -kCollinear;
      if (covered && other != before && other != tip && other != after) return false;
    }
    return true;
  }

  std::span<const DVec2> polygon_;
  double sense_;
  std::vector<uint32_t> left_;
  uint64_t tests_ = 0;
};

}  // namespace

std::vector<CornerTriple> triangulate_polygon(std::span<const DVec2> polygon) { return EarClipper(polygon).clip(); }

std::vector<CornerTriple> triangulate_face(std::span<const DVec3> polygon) {
  if (polygon.size() == 3) return {{0, 1, 2}};
  DVec3 normal{};
  for (size_t i = 2; i < polygon.size(); ++i)
    normal += glm::cross(polygon[i - 1] - polygon[0], polygon[i] - polygon[0]);
  const DVec3 seen = glm::abs(normal);
  const int axis = seen.z >= seen.x && seen.z >= seen.y ? 2 : seen.x >= seen.y ? 0 : 1;

  std::vector<DVec2> projected;
  projected.reserve(polygon.size());
  for (const DVec3& corner : polygon) projected.emplace_back(corner[(axis + 1) % 3], corner[(axis + 2) % 3]);
  return triangulate_polygon(projected);
}

std::vector<DVec3> clip_polygon(std::span<const DVec3> polygon, const ClipPlane& plane) {
  std::vector<DVec3> kept;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const DVec3 from = polygon[i];
    const DVec3 to = polygon[(i + 1) % polygon.size()];
    const double from_height = glm::dot(plane.normal, from) - plane.offset;
    const double to_height = glm::dot(plane.normal, to) - plane.offset;
    if (from_height <= 0) kept.push_back(from);
    if (from_height * to_height < 0) kept.push_back(from + from_height / (from_height - to_height) * (to - from));
  }
  return kept;
}

}  // namespace qeb
