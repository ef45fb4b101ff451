#include "io/ifc/polygon.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <tuple>

namespace qeb {
namespace {

double cross(DVec2 a, DVec2 b) { return a.x * b.y - a.y * b.x; }

// Measured from the first corner, or survey coordinates would drown a small face's area in rounding.
double doubled_area(std::span<const DVec2> polygon) {
  double sum = 0;
  for (size_t i = 2; i < polygon.size(); ++i) sum += cross(polygon[i - 1] - polygon[0], polygon[i] - polygon[0]);
  return sum;
}

std::vector<uint32_t> ring_of(uint32_t first, size_t size) {
  std::vector<uint32_t> ring(size);
  std::iota(ring.begin(), ring.end(), first);
  return ring;
}

// The same without the corners that repeat the one before them, as a ring that closes on its first corner does: no
// ear has a corner there, so it would never be clipped.
std::vector<uint32_t> distinct_ring(std::span<const DVec2> points, uint32_t first, size_t size) {
  std::vector<uint32_t> ring;
  for (uint32_t corner = first; corner < first + size; ++corner) {
    if (ring.empty() || points[corner] != points[ring.back()]) ring.push_back(corner);
  }
  while (ring.size() > 1 && points[ring.back()] == points[ring.front()]) ring.pop_back();
  return ring;
}

// Spends one unit of work, if any is left.
bool spend(ClippingBudget& budget) {
  if (budget.tests_left == 0) return false;
  --budget.tests_left;
  return true;
}

// Whether `point` lies inside or on the triangle, whichever way it winds.
bool in_triangle(DVec2 a, DVec2 b, DVec2 c, DVec2 point) {
  const double ab = cross(b - a, point - a), bc = cross(c - b, point - b), ca = cross(a - c, point - c);
  return (ab >= 0 && bc >= 0 && ca >= 0) || (ab <= 0 && bc <= 0 && ca <= 0);
}

// Where in `polygon` a cut from `from`, a corner further right than every corner of what is still to be joined,
// can reach without crossing an edge: the nearest edge to the right of it along its row, and there the end further
// right, or else the corner in front of that end which lies closest to the row (Eberly, "Triangulation by Ear
// Clipping", 2008). None if no edge lies to the right.
std::optional<size_t> visible_corner(std::span<const DVec2> points, std::span<const uint32_t> polygon, DVec2 from) {
  std::optional<size_t> edge;
  double nearest = kInfinity;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const DVec2 a = points[polygon[i]], b = points[polygon[(i + 1) % polygon.size()]];
    if ((a.y > from.y) == (b.y > from.y)) continue;
    const double x = a.x + (from.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (x >= from.x && x < nearest) std::tie(nearest, edge) = std::pair(x, i);
  }
  if (!edge) return std::nullopt;

  const size_t next = (*edge + 1) % polygon.size();
  size_t seen = points[polygon[*edge]].x > points[polygon[next]].x ? *edge : next;
  const DVec2 hit(nearest, from.y), end = points[polygon[seen]];
  if (hit == end) return seen;
  const auto slope_and_distance = [&](DVec2 corner) {
    return std::pair(std::abs(corner.y - from.y) / (corner.x - from.x), glm::distance(corner, from));
  };
  auto best = slope_and_distance(end);
  for (size_t i = 0; i < polygon.size(); ++i) {
    const DVec2 corner = points[polygon[i]];
    if (corner == end || corner.x <= from.x || !in_triangle(from, hit, end, corner)) continue;
    if (const auto measured = slope_and_distance(corner); measured < best)
      std::tie(best, seen) = std::pair(measured, i);
  }
  return seen;
}

// Of the places of a corner that cuts already run to, the one whose angle inside the polygon holds the direction to
// `from`. `sense` is 1 for a counter-clockwise polygon and -1 for a clockwise one.
size_t place_facing(std::span<const DVec2> points, std::span<const uint32_t> polygon, size_t place, DVec2 from,
                    double sense) {
  const size_t count = polygon.size();
  for (size_t other = 0; other < count; ++other) {
    if (polygon[other] != polygon[place]) continue;
    const DVec2 corner = points[polygon[other]];
    const DVec2 ahead = points[polygon[(other + 1) % count]] - corner;
    const DVec2 behind = points[polygon[(other + count - 1) % count]] - corner, towards = from - corner;
    const bool convex = sense * cross(ahead, behind) > 0;
    const bool within = convex ? sense * cross(ahead, towards) > 0 && sense * cross(towards, behind) > 0
                               : !(sense * cross(behind, towards) >= 0 && sense * cross(towards, ahead) >= 0);
    if (within) return other;
  }
  return place;
}

// One polygon that runs round the outline and, along a cut and back, round each hole, against the outline's sense.
// Each join looks at every corner joined so far, and spends the budget by as many; holes beyond it are left filled.
std::vector<uint32_t> join_holes(std::span<const DVec2> points, size_t outline_size, std::span<const size_t> hole_sizes,
                                 ClippingBudget& budget) {
  std::vector<uint32_t> polygon = distinct_ring(points, 0, outline_size);
  const bool counter_clockwise = is_counter_clockwise(points.first(outline_size));
  std::vector<std::vector<uint32_t>> holes;
  for (uint32_t first = outline_size; const size_t size : hole_sizes) {
    if (auto hole = distinct_ring(points, first, size); hole.size() >= 3) holes.push_back(std::move(hole));
    first += size;
  }
  const auto rightmost = [&](auto& hole) {
    return std::ranges::max_element(hole, {}, [&](uint32_t corner) { return points[corner].x; });
  };
  std::ranges::stable_sort(holes, std::greater{}, [&](const auto& hole) { return points[*rightmost(hole)].x; });

  for (std::vector<uint32_t>& hole : holes) {
    if (budget.tests_left < polygon.size()) break;
    budget.tests_left -= polygon.size();
    std::vector<DVec2> corners;
    for (const uint32_t corner : hole) corners.push_back(points[corner]);
    if (is_counter_clockwise(corners) == counter_clockwise) std::ranges::reverse(hole);
    std::ranges::rotate(hole, rightmost(hole));
    const auto seen = visible_corner(points, polygon, points[hole[0]]);
    if (!seen) continue;  // Not inside the outline.
    const size_t place = place_facing(points, polygon, *seen, points[hole[0]], counter_clockwise ? 1 : -1);
    hole.push_back(hole[0]);
    hole.push_back(polygon[place]);
    polygon.insert(polygon.begin() + place + 1, hole.begin(), hole.end());
  }
  return polygon;
}

// Corners that a cut repeats have one number, so that they never block each other's ears.
class EarClipper {
 public:
  // After an ear, the search for the next starts again from the first corner of a simple polygon, and any corner
  // inside or on an ear spoils it. Of a polygon whose holes are joined to it, the search resumes before the last ear,
  // which is quicker on its many corners, and only a reflex corner can spoil an ear: the straight corners that its
  // cuts run along or through may touch one.
  enum class Shape { Simple, Joined };

  // Each point test spends one of the budget; once it is spent, what is left is closed by a fan.
  EarClipper(std::span<const DVec2> points, std::vector<uint32_t> polygon, bool counter_clockwise,
             ClippingBudget& budget, Shape shape = Shape::Simple)
      : polygon_(points),
        sense_(counter_clockwise ? 1 : -1),
        left_(std::move(polygon)),
        shape_(shape),
        budget_(budget) {}

  struct Cut {
    std::vector<CornerTriple> triangles;
    bool by_ears;  // Without a fan at the end.
  };

  Cut clip() && {
    std::vector<CornerTriple> triangles;
    for (size_t place = 0; left_.size() > 3 && place < left_.size() && budget_.tests_left > 0;) {
      if (!is_ear(corner_at(place))) {
        ++place;
        continue;
      }
      triangles.push_back(counter_clockwise(corner_at(place)));
      left_.erase(left_.begin() + place);
      place = shape_ == Shape::Simple || place == 0 ? 0 : place - 1;
    }
    const bool by_ears = left_.size() <= 3;
    for (size_t i = 2; i < left_.size(); ++i) {
      const CornerTriple blade{left_[0], left_[i - 1], left_[i]};
      triangles.push_back(left_.size() == 3 ? counter_clockwise(blade) : blade);
    }
    return {std::move(triangles), by_ears};
  }

 private:
  static constexpr double kCollinear = 1e-14;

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
    if (!spend(budget_) || !(side_of(before, tip, after) > kCollinear)) return false;
    for (size_t place = 0; place < left_.size(); ++place) {
      if (!spend(budget_)) return false;
      const uint32_t other = left_[place];
      const bool covered = side_of(after, before, other) >= -kCollinear && side_of(before, tip, other) >= -kCollinear &&
                           side_of(tip, after, other) >= -kCollinear;
      if (!covered || other == before || other == tip || other == after) continue;
      const auto [ahead, self, behind] = corner_at(place);
      if (shape_ == Shape::Simple || side_of(ahead, self, behind) < -kCollinear) return false;
    }
    return true;
  }

  std::span<const DVec2> polygon_;
  double sense_;
  std::vector<uint32_t> left_;
  Shape shape_;
  ClippingBudget& budget_;
};

// The search is cubic at worst. This is a fraction of a second, and far more than any building's outline takes.
constexpr uint64_t kMostTestsAtOnce = 100'000'000;

}  // namespace

std::vector<CornerTriple> triangulate_polygon(std::span<const DVec2> polygon, std::span<const std::vector<DVec2>> holes,
                                              ClippingBudget* budget) {
  ClippingBudget unbounded{UINT64_MAX};
  ClippingBudget& shared = budget ? *budget : unbounded;
  const auto attempt = [&](auto clip) {
    ClippingBudget work{std::min(kMostTestsAtOnce, shared.tests_left)};
    const uint64_t granted = work.tests_left;
    auto result = clip(work);
    shared.tests_left -= granted - work.tests_left;
    return result;
  };
  const bool counter_clockwise = is_counter_clockwise(polygon);
  const auto filled = [&](ClippingBudget& work) {
    return EarClipper(polygon, ring_of(0, polygon.size()), counter_clockwise, work).clip().triangles;
  };
  if (holes.empty()) return attempt(filled);

  const std::vector<DVec2> points = corners_with_holes(polygon, holes);
  std::vector<size_t> hole_sizes;
  for (const auto& hole : holes) hole_sizes.push_back(hole.size());
  auto [triangles, by_ears] = attempt([&](ClippingBudget& work) {
    std::vector<uint32_t> joined = join_holes(points, polygon.size(), hole_sizes, work);
    return EarClipper(points, std::move(joined), counter_clockwise, work, EarClipper::Shape::Joined).clip();
  });
  // The fan that closes what the clipper could not finish may cross the holes; the polygon filled is nearer the truth.
  return by_ears ? std::move(triangles) : attempt(filled);
}

std::vector<CornerTriple> triangulate_face(std::span<const DVec3> polygon, std::span<const std::vector<DVec3>> holes,
                                           ClippingBudget* budget) {
  if (polygon.size() == 3 && holes.empty()) return {{0, 1, 2}};
  const DVec3 seen = glm::abs(doubled_area_normal(polygon));
  const int axis = seen.z >= seen.x && seen.z >= seen.y ? 2 : seen.x >= seen.y ? 0 : 1;

  const auto project = [&](std::span<const DVec3> corners) {
    std::vector<DVec2> projected;
    projected.reserve(corners.size());
    for (const DVec3& corner : corners) projected.emplace_back(corner[(axis + 1) % 3], corner[(axis + 2) % 3]);
    return projected;
  };
  std::vector<std::vector<DVec2>> projected_holes;
  for (const auto& hole : holes) projected_holes.push_back(project(hole));
  return triangulate_polygon(project(polygon), projected_holes, budget);
}

bool is_counter_clockwise(std::span<const DVec2> polygon) { return doubled_area(polygon) >= 0; }

DVec3 doubled_area_normal(std::span<const DVec3> polygon) {
  DVec3 normal{};
  for (size_t i = 2; i < polygon.size(); ++i)
    normal += glm::cross(polygon[i - 1] - polygon[0], polygon[i] - polygon[0]);
  return normal;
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
