#include "core/analyze/triangle_index.h"

namespace qeb {
namespace {

constexpr size_t kTrianglesPerBucket = 4;

double origin_to_segment_squared(DVec3 from, DVec3 to) {
  const DVec3 along = to - from;
  const double span = length_squared(along);
  return length_squared(from + along * (span > 0 ? std::clamp(-glm::dot(from, along) / span, 0.0, 1.0) : 0));
}

Bounds box_around(const Triangle& triangle) {
  Bounds box;
  for (const Vec3 corner : triangle) box.add(corner);
  return box;
}

}  // namespace

// In doubles, because the normal of a long sliver cancels away in floats.
float distance_squared_to_triangle(Vec3 point, const Triangle& triangle) {
  const DVec3 a = DVec3(triangle[0]) - DVec3(point);
  const DVec3 b = DVec3(triangle[1]) - DVec3(point);
  const DVec3 c = DVec3(triangle[2]) - DVec3(point);
  const DVec3 normal = glm::cross(b - a, c - a);
  const auto inside_edge = [&](DVec3 from, DVec3 to) { return glm::dot(glm::cross(from, to - from), normal) > 0; };
  if (inside_edge(a, b) && inside_edge(b, c) && inside_edge(c, a)) {
    const double height = glm::dot(a, normal);
    return static_cast<float>(height * height / length_squared(normal));
  }
  return static_cast<float>(
      std::min({origin_to_segment_squared(a, b), origin_to_segment_squared(b, c), origin_to_segment_squared(c, a)}));
}

TriangleIndex::TriangleIndex(std::span<const Vec3> positions, std::span<const uint32_t> indices) {
  const auto triangle = [&](size_t i) {
    return Triangle{at(positions, indices[3 * i]), at(positions, indices[3 * i + 1]),
                    at(positions, indices[3 * i + 2])};
  };
  const auto centres = parallel_map(indices.size() / 3, [&](size_t i) {
    const auto [a, b, c] = triangle(i);
    return (a + b + c) / 3.0f;
  });
  tree_ = BoxTree(centres, kTrianglesPerBucket, [&](uint32_t i) { return box_around(triangle(i)); });
  triangles_ = parallel_map(tree_.items().size(), [&](size_t slot) { return triangle(tree_.items()[slot]); });
}

std::optional<Neighbour> TriangleIndex::nearest(Vec3 query, uint32_t guess) const {
  Neighbour best{kMaxU32, kInfinity};
  const auto consider = [&](uint32_t slot) {
    const float distance_squared = distance_squared_to_triangle(query, triangles_[slot]);
    if (distance_squared < best.distance_squared) best = {slot, distance_squared};
  };
  if (guess < triangles_.size()) consider(guess);
  tree_.search(query, best.distance_squared, consider);
  return best.slot == kMaxU32 ? std::nullopt : std::optional(best);
}

}  // namespace qeb
