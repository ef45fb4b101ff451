#include "core/segment/normals.h"

#include <absl/container/inlined_vector.h>

#include <queue>

#include "core/grid/principal_axes.h"
#include "core/grid/rep_grid.h"
#include "core/segment/up_frame.h"

namespace qeb {
namespace {

constexpr size_t kMinFitPoints = 4;
constexpr size_t kNormalNeighbours = 24;

// Normals closer than this cosine lie on one face and may be blended.
constexpr float kSameFaceCosine = 0.6f;

// The weights hold at least the centre's own 1, so their sum is never zero.
PrincipalAxes weighted_axes(std::span<const Vec3> offsets, std::span<const float> weights) {
  float total = 0;
  Vec3 sum{};
  for (size_t i = 0; i < offsets.size(); ++i) {
    total += weights[i];
    sum += weights[i] * offsets[i];
  }
  const Vec3 centroid = sum / total;
  Scatter<float> scatter;
  for (size_t i = 0; i < offsets.size(); ++i) scatter.add(offsets[i] - centroid, weights[i]);
  return principal_axes(scatter);
}

// The representatives with the grid in which they find those that touch them.
struct Surface {
  Positions reps;
  VoxelGrid contacts;
  float radius;

  template <class Visit>
  void for_each_contact(uint32_t rep, Visit&& visit) const {
    contacts.for_each_neighbour({reps[rep], rep}, radius, [&](GridPoint other) { visit(other.index); });
  }
};

// Carries signs along a maximum spanning tree of normal agreement (Hoppe et al., 1992). Returns the connected
// component of every representative.
std::vector<uint32_t> orient_consistently(const Surface& surface, std::vector<Vec3>& normals) {
  struct Edge {
    float agreement;
    uint32_t from;
    uint32_t to;
    bool operator<(const Edge& other) const { return agreement < other.agreement; }
  };
  std::priority_queue<Edge> frontier;
  std::vector<uint32_t> component(normals.size(), kNoIndex);
  std::vector<float> best_offer(normals.size(), -1);
  uint32_t component_count = 0;

  const auto visit = [&](uint32_t rep) {
    component[rep] = component_count;
    best_offer[rep] = kInfinity;
    surface.for_each_contact(rep, [&](uint32_t other) {
      const float agreement = std::abs(glm::dot(normals[rep], normals[other]));
      if (agreement <= best_offer[other]) return;
      best_offer[other] = agreement;
      frontier.push({agreement, rep, other});
    });
  };
  for (uint32_t start = 0; start < normals.size(); ++start) {
    if (component[start] != kNoIndex) continue;
    for (visit(start); !frontier.empty();) {
      const Edge edge = frontier.top();
      frontier.pop();
      if (component[edge.to] != kNoIndex) continue;
      if (glm::dot(normals[edge.from], normals[edge.to]) < 0) normals[edge.to] *= -1;
      visit(edge.to);
    }
    ++component_count;
  }
  return component;
}

// For every level representative: +1 when something lies a room's height above it and nothing as far below, -1 for the
// reverse. 0 for all others.
std::vector<int8_t> sides_of_the_room(const Surface& surface, std::span<const Vec3> normals) {
  constexpr float kMinLevelCosine = 0.7f;
  constexpr float kLowestRoomMetres = 2;
  constexpr float kHighestRoomMetres = 4;
  constexpr float kProbeStepMetres = 0.25f;

  const float cell = std::max(0.5f * surface.radius, 0.2f);
  const CellIndex occupied = partition_points(surface.reps, {}, cell).cells;
  const auto meets_something = [&](Vec3 from, Vec3 direction) {
    for (float reach = kLowestRoomMetres; reach <= kHighestRoomMetres; reach += kProbeStepMetres) {
      if (occupied.contains(cell_key({}, cell, from + reach * direction))) return true;
    }
    return false;
  };
  return parallel_map(normals.size(), [&](size_t i) -> int8_t {
    if (std::abs(normals[i].z) <= kMinLevelCosine) return 0;
    return meets_something(surface.reps[i], kZUp) - meets_something(surface.reps[i], -kZUp);
  });
}

// Components turn with the majority of their floors and ceilings; each of those then faces its own room.
void face_the_rooms(std::span<const int8_t> sides, std::span<const uint32_t> component, std::vector<Vec3>& normals) {
  std::vector<int64_t> votes(normals.size());
  for (size_t i = 0; i < normals.size(); ++i) {
    if (sides[i] != 0) votes[component[i]] += sides[i] * normals[i].z > 0 ? 1 : -1;
  }
  parallel_for(normals.size(), [&](size_t i) {
    if (sides[i] != 0 ? sides[i] * normals[i].z < 0 : votes[component[i]] < 0) normals[i] *= -1;
  });
}

std::vector<Vec3> smooth_normals(const Surface& surface, std::span<const Vec3> normals) {
  return surface.contacts.map_points(kZUp, [&](GridPoint rep) {
    const Vec3 own = normals[rep.index];
    Vec3 sum = own;
    surface.for_each_contact(rep.index, [&](uint32_t other) {
      if (glm::dot(own, normals[other]) >= kSameFaceCosine) sum += normals[other];
    });
    return normalize_or(sum, own);
  });
}

// Blends the normals of the eight cells at a point trilinearly. It remembers them, as the next point often has the
// same.
class NormalBlender {
 public:
  NormalBlender(const CellSearch& search, std::span<const Vec3> normals) : search_(search), normals_(normals) {}

  // Only normals on the face of `nearest` take part.
  Vec3 blend(Vec3 point, Vec3 nearest) {
    const Vec3 scaled = (point - search_.origin) * (1 / search_.cell);
    move_to(floor_key(scaled));
    const Vec3 fraction = scaled - Vec3(*base_);
    const Vec3 shares[] = {1.0f - fraction, fraction};
    Vec3 sum{};
    float total = 0;
    for (int corner = 0; corner < 8; ++corner) {
      if (glm::dot(nearest, corners_[corner]) < kSameFaceCosine) continue;
      const float weight = shares[corner % 2].x * shares[corner / 2 % 2].y * shares[corner / 4].z;
      sum += weight * corners_[corner];
      total += weight;
    }
    return total > 1e-6f ? normalize_or(sum / total, nearest) : nearest;
  }

 private:
  void move_to(CellKey base) {
    if (std::exchange(base_, base) == base) return;
    for (int corner = 0; corner < 8; ++corner) {
      const auto rep = search_.partition.cells.find(offset_key(base, corner % 2, corner / 2 % 2, corner / 4));
      corners_[corner] = rep ? normals_[*rep] : Vec3{};
    }
  }

  const CellSearch& search_;
  std::span<const Vec3> normals_;
  std::optional<CellKey> base_;
  std::array<Vec3, 8> corners_;  // Zero for an empty cell.
};

}  // namespace

LocalFit fit_offsets(std::span<const Vec3> offsets, float radius) {
  constexpr size_t kUsualSize = 32;
  constexpr float kPlaneThicknessPerRadius = 0.18f;

  if (offsets.size() < kMinFitPoints) return {};
  absl::InlinedVector<float, kUsualSize> weights(offsets.size());
  const float falloff = -2 / (radius * radius);
  for (size_t i = 0; i < offsets.size(); ++i) weights[i] = std::exp(falloff * length_squared(offsets[i]));
  const Vec3 first_normal = weighted_axes(offsets, weights).normal();

  const Vec3 per_thickness = first_normal / (kPlaneThicknessPerRadius * radius);
  float total = 0;
  for (size_t i = 0; i < offsets.size(); ++i) {
    const float off_plane = glm::dot(per_thickness, offsets[i]);
    weights[i] *= std::exp(-off_plane * off_plane);
    total += weights[i];
  }
  const PrincipalAxes axes = weighted_axes(offsets, weights);
  const float spread = axes.values[0] + axes.values[1] + axes.values[2];
  if (!std::isfinite(spread)) return {};
  const float least = std::max(axes.values[0], 0.0f);
  return {axes.normal(), spread > 1e-12f ? least / spread : 0, std::sqrt(least / total)};
}

LocalFit local_normal(const VoxelGrid& grid, GridPoint centre, float radius, size_t max_neighbours) {
  constexpr size_t kUsualSize = 32;
  absl::InlinedVector<Vec3, kUsualSize> storage(std::min(max_neighbours, grid.point_count()) + 1);
  const std::span<Vec3> offsets = grid.gather_neighbourhood(centre, radius, storage);
  for (Vec3& offset : offsets) offset -= centre.pos;
  return fit_offsets(offsets, radius);
}

std::vector<Vec3> estimate_normals(Positions points, size_t target_reps) {
  const CellSearch search = search_cell_size(points, target_reps);
  const std::vector<Vec3> reps = accumulate_voxels(points, {}, search.partition).centroids();
  const float radius = kNeighbourhoodCells * search.cell;
  const VoxelGrid wide = voxel_point_lists(reps, radius);
  const Surface surface{reps, voxel_point_lists(reps, search.cell), radius};

  auto normals =
      wide.map_points(kZUp, [&](GridPoint rep) { return local_normal(wide, rep, radius, kNormalNeighbours).normal; });
  const auto sides = sides_of_the_room(surface, normals);

  // Orienting takes one thread; meanwhile the others find the points' representatives.
  std::vector<uint32_t> nearest;
  const auto nearest_rep = [&](size_t i) { return nearest_in_grid(wide, points[i]).value_or(0); };
  parallel_invoke([&] { face_the_rooms(sides, orient_consistently(surface, normals), normals); },
                  [&] { nearest = parallel_map(points.size(), nearest_rep); });
  normals = smooth_normals(surface, normals);

  std::vector<Vec3> point_normals(points.size(), kZUp);
  parallel_chunks(points.size(), kDefaultChunkSize, [&](Chunk chunk) {
    NormalBlender blender(search, normals);
    for (size_t i = chunk.begin; i < chunk.end; ++i) {
      if (is_finite(points[i])) point_normals[i] = blender.blend(points[i], normals[nearest[i]]);
    }
  });
  return point_normals;
}

}  // namespace qeb
