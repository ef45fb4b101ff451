#include "core/primitives/regions.h"

#include "base/parallel_sort.h"
#include "core/grid/union_find.h"

namespace qeb {
namespace {

constexpr uint64_t kRepsBetweenRefits = 64;

// Flattest first, in steps of a millionth, and within a step by index. The index is the low half of each entry.
std::vector<uint64_t> seed_order(const RepGeometry& geometry) {
  auto seeds = parallel_map(geometry.fine.size(), [&](size_t rep) {
    return uint64_t{saturate_cast<uint32_t>(geometry.fine[rep].variation * 1e6f)} << 32 | rep;
  });
  parallel_sort(seeds);
  return seeds;
}

// The moments of both regions together, if they lie in one plane.
std::optional<RegionMoments> merged_if_coplanar(const RegionMoments& a, const RegionMoments& b, float min_cosine,
                                                float tolerance) {
  constexpr float kMaxRmsGrowth = 1.35f;
  constexpr float kMaxNormalFan = 0.1f;

  const auto plane_a = plane_fit(a.positions);
  const auto plane_b = plane_fit(b.positions);
  if (!plane_a || !plane_b || std::abs(glm::dot(plane_a->normal, plane_b->normal)) < min_cosine) return std::nullopt;
  if (std::abs(glm::dot(plane_a->normal, b.centroid() - a.centroid())) > tolerance) return std::nullopt;

  RegionMoments merged = a;
  merged.merge(b);
  if (plane_fit(merged.positions)->rms > kMaxRmsGrowth * std::max({plane_a->rms, plane_b->rms, 1e-4f}))
    return std::nullopt;
  const auto fan = principal_axes(merged.normals).values;
  return fan[1] <= kMaxNormalFan * fan[2] ? std::optional(merged) : std::nullopt;
}

}  // namespace

Regions grow_regions(const PrimWorkingSet& work, const RepGeometry& geometry) {
  const float min_cosine = std::cos(to_radians(work.settings.ang));
  const float tolerance = work.plane_tol();
  Regions regions{std::vector(work.reps.size(), kNoIndex)};
  std::vector<uint32_t> front;
  for (const uint32_t seed : seed_order(geometry)) {
    if (regions.rep_region[seed] != kNoIndex) continue;
    RegionMoments moments;
    Vec3 normal = geometry.fine[seed].normal;
    Vec3 anchor = work.reps[seed];
    const auto join = [&](uint32_t rep) {
      regions.rep_region[rep] = regions.moments.size();
      front.push_back(rep);
      moments.add(work.reps[rep], geometry.fine[rep].normal);
      if (rep == seed || (moments.count() - 1) % kRepsBetweenRefits != 0) return;
      normal = principal_axes(moments.positions.covariance()).normal();
      anchor = moments.centroid();
    };
    for (join(seed); !front.empty();) {
      const uint32_t from = front.back();
      front.pop_back();
      for (const uint32_t rep : work.adjacency[from]) {
        if (regions.rep_region[rep] == kNoIndex &&
            std::abs(glm::dot(normal, geometry.fine[rep].normal)) >= min_cosine &&
            std::abs(glm::dot(normal, work.reps[rep] - anchor)) <= tolerance) {
          join(rep);
        }
      }
    }
    regions.moments.push_back(moments);
  }
  return regions;
}

std::vector<RegionEdge> region_adjacency(std::span<const uint32_t> rep_group, const IndexLists& adjacency) {
  const auto chunks = parallel_map_chunks(rep_group.size(), kDefaultChunkSize, [&](Chunk chunk) {
    std::vector<CellKey> pairs;
    for (size_t rep = chunk.begin; rep < chunk.end; ++rep) {
      for (const uint32_t other : adjacency[rep]) {
        if (rep_group[rep] < rep_group[other]) pairs.emplace_back(rep_group[rep], rep_group[other], 0);
      }
    }
    return pairs;
  });
  std::vector<CellKey> pairs;
  for (const auto& chunk : chunks) pairs.insert(pairs.end(), chunk.begin(), chunk.end());

  const CellPartition distinct = partition_by_key(pairs.size(), [&](size_t i) { return pairs[i]; });
  const auto contacts = count_labels(distinct.cell_of, distinct.cells.size());
  auto edges = parallel_map(contacts.size(), [&](size_t i) {
    const CellKey pair = distinct.cells.keys()[i];
    return RegionEdge{static_cast<uint32_t>(pair.x), static_cast<uint32_t>(pair.y), contacts[i]};
  });
  parallel_sort(edges, [](const RegionEdge& x, const RegionEdge& y) {
    return std::tie(y.contacts, x.a, x.b) < std::tie(x.contacts, y.a, y.b);
  });
  return edges;
}

std::vector<uint32_t> merge_regions(const PrimWorkingSet& work, Regions regions, std::span<const RegionEdge> edges,
                                    std::span<const AcceptedCylinder> cylinders) {
  UnionFind groups = union_find_new(regions.moments.size());
  std::vector<bool> is_cylinder(regions.moments.size());
  for (const AcceptedCylinder& cylinder : cylinders) {
    for (const uint32_t region : cylinder.regions) groups.union_sets(cylinder.regions.front(), region);
    is_cylinder[cylinder.regions.front()] = true;
  }

  const float min_cosine = std::cos(to_radians(work.settings.merge_ang));
  for (const RegionEdge& edge : edges) {
    if (edge.contacts < work.settings.contact) break;
    const uint32_t a = groups.find_root(edge.a);
    const uint32_t b = groups.find_root(edge.b);
    if (a == b || is_cylinder[a] || is_cylinder[b]) continue;
    if (const auto merged = merged_if_coplanar(regions.moments[a], regions.moments[b], min_cosine, work.plane_tol())) {
      groups.union_sets(a, b);
      regions.moments[groups.find_root(a)] = *merged;
    }
  }
  for (uint32_t& region : regions.rep_region) region = groups.find_root(region);
  return std::move(regions.rep_region);
}

}  // namespace qeb
