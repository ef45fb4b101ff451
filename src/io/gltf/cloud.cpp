#include "io/gltf/cloud.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "base/log.h"
#include "core/grid/index_lists.h"
#include "core/grid/union_find.h"
#include "io/reader.h"

namespace qeb {
namespace {

// How far a drawing may be from a right pyramid over a rectangle, as a share of its size.
constexpr float kShapeTolerance = 0.02f;
constexpr float kMinLength = 1e-9f;

using Pyramid = std::array<Vec3, 5>;

// Line ends are one vertex only if all their bits are equal.
using VertexBits = std::array<uint32_t, 3>;
VertexBits bits_of(Vec3 position) { return std::bit_cast<VertexBits>(position); }

// The vertex that is equally far from all the others.
std::optional<size_t> find_apex(const Pyramid& vertices) {
  for (size_t apex = 0; apex < vertices.size(); ++apex) {
    float shortest = kInfinity;
    float longest = 0;
    for (size_t other = 0; other < vertices.size(); ++other) {
      if (other == apex) continue;
      shortest = std::min(shortest, glm::distance(vertices[apex], vertices[other]));
      longest = std::max(longest, glm::distance(vertices[apex], vertices[other]));
    }
    if (longest > kMinLength && (longest - shortest) / longest < kShapeTolerance) return apex;
  }
  return std::nullopt;
}

std::optional<SourceCamera> frustum_camera(Pyramid vertices) {
  const auto apex_index = find_apex(vertices);
  if (!apex_index) return std::nullopt;
  std::rotate(vertices.begin(), vertices.begin() + *apex_index, vertices.begin() + *apex_index + 1);
  const Vec3 apex = vertices[0];
  const Vec3 corner = vertices[1];
  const Vec3 centre = (corner + vertices[2] + vertices[3] + vertices[4]) / 4.0f;

  std::array spans{vertices[2] - corner, vertices[3] - corner, vertices[4] - corner};
  std::ranges::stable_sort(spans, total_less, [](Vec3 span) { return glm::length(span); });
  const float short_side = glm::length(spans[0]);
  const float long_side = glm::length(spans[1]);
  const float diagonal = glm::length(spans[2]);
  const float depth = glm::distance(apex, centre);
  const bool is_rectangle = std::abs(std::hypot(short_side, long_side) - diagonal) <= kShapeTolerance * diagonal;
  if (!is_rectangle || diagonal <= kMinLength || depth <= kMinLength) return std::nullopt;

  const auto forward = try_normalize(centre - apex);
  const auto right = forward ? try_normalize(spans[1] - glm::dot(spans[1], *forward) * *forward) : std::nullopt;
  if (!right) return std::nullopt;
  return SourceCamera{.position = apex,
                      .axis_long = *right,
                      .axis_short = glm::normalize(glm::cross(*forward, *right)),
                      .axis_view = *forward,
                      .fov = 2 * std::atan(short_side / 2 / depth),
                      .aspect = long_side / std::max(short_side, kMinLength)};
}

// The connected drawings of exactly five vertices, in the order of their first segments.
std::vector<Pyramid> five_vertex_drawings(std::span<const LineSegment> segments) {
  std::vector<Vec3> vertices;
  absl::flat_hash_map<VertexBits, uint32_t> numbers;
  const auto intern_vertex = [&](Vec3 position) {
    const auto [entry, is_new] = numbers.try_emplace(bits_of(position), vertices.size());
    if (is_new) vertices.push_back(position);
    return entry->second;
  };
  UnionFind joined = union_find_new(2 * segments.size());
  for (const LineSegment& segment : segments) {
    const uint32_t a = intern_vertex(segment.a);
    joined.union_sets(a, intern_vertex(segment.b));
  }

  std::vector<uint32_t> roots(vertices.size());
  for (uint32_t vertex = 0; vertex < roots.size(); ++vertex) roots[vertex] = joined.find_root(vertex);
  const IndexLists drawings = group_indices(roots, roots.size());
  std::vector<Pyramid> pyramids;
  for (size_t root = 0; root < drawings.size(); ++root) {
    if (drawings[root].size() != std::tuple_size_v<Pyramid>) continue;
    std::ranges::transform(drawings[root], pyramids.emplace_back().begin(), [&](uint32_t i) { return vertices[i]; });
  }
  return pyramids;
}

}  // namespace

Result<PointCloud> assemble_gltf_cloud(GltfCloudParts parts) {
  PointCloud cloud{.points = std::move(parts.points)};
  absl::flat_hash_set<VertexBits> camera_vertices;
  for (const Pyramid& pyramid : five_vertex_drawings(parts.line_segments)) {
    const auto camera = frustum_camera(pyramid);
    if (!camera) continue;
    cloud.cameras.push_back(*camera);
    for (const Vec3 vertex : pyramid) camera_vertices.insert(bits_of(vertex));
  }
  const size_t point_vertices = cloud.points.size();
  for (const PackedPoint& vertex : parts.line_vertices) {
    if (!camera_vertices.contains(bits_of(vertex.pos))) cloud.points.push_back(vertex);
  }

  const size_t line_points = std::count_if(cloud.points.begin() + point_vertices, cloud.points.end(),
                                           [](const PackedPoint& point) { return is_finite(point.pos); });
  keep_finite_points(cloud);
  if (line_points > 0) {
    log::info("qeb_io", "glTF point cloud: {} points ({} of them from line geometry, typically camera frustums)",
              cloud.points.size(), line_points);
  }
  Bounds bounds = cloud.bounds();
  for (const SourceCamera& camera : cloud.cameras) bounds.add(camera.position);
  if (bounds.empty()) return fail("this glTF has no geometry to show — no triangles, points or lines");
  cloud.set_bounds(bounds);
  return cloud;
}

}  // namespace qeb
