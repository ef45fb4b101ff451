#include "base/log.h"
#include "core/primitives/cylinder.h"

namespace qeb {
namespace {

constexpr size_t kMinRegionReps = 4;
constexpr size_t kMaxSetRegions = 256;
constexpr int kMaxGrowthPasses = 8;
constexpr size_t kMaxSamplesPerRegion = 8000;

// For every region, those that it touches, ascending.
IndexLists adjacency_from_pairs(std::span<const RegionEdge> edges, size_t region_count) {
  const auto ends = parallel_map(2 * edges.size(), [&](size_t i) { return i % 2 ? edges[i / 2].b : edges[i / 2].a; });
  IndexLists lists = group_indices(ends, region_count);
  for (uint32_t& end : lists.items) end = ends[end ^ 1];
  parallel_for(region_count, [&](size_t i) {
    std::sort(lists.items.begin() + lists.offsets[i], lists.items.begin() + lists.offsets[i + 1]);
  });
  return lists;
}

using RegionSet = std::vector<uint32_t>;

class Proposer {
 public:
  Proposer(Positions points, const PrimWorkingSet& work, const RepGeometry& geometry, const Regions& regions,
           std::span<const RegionEdge> edges)
      : points_(points),
        work_(work),
        geometry_(geometry),
        moments_(regions.moments),
        region_reps_(group_indices(regions.rep_region, moments_.size())),
        region_points_(group_indices(look_up_each(work.point_rep, regions.rep_region), moments_.size())),
        neighbours_(adjacency_from_pairs(edges, moments_.size())),
        taken_(moments_.size()) {}

  // Adds the cylinder through a region to `found`, if there is one.
  void try_seed(uint32_t seed, Cylinders& found) {
    if (taken_[seed]) return;
    // A much larger neighbour is the wall or floor that the cylinder stands by.
    const size_t max_reps = std::max<size_t>(3 * region_reps_[seed].size(), 16);
    RegionSet set = free_neighbours({seed}, max_reps);
    if (set.empty() || set.size() >= kMaxSetRegions) return;
    set.insert(std::ranges::lower_bound(set, seed), seed);

    const auto cylinder = fit_and_grow(set, max_reps);
    if (!cylinder) return trace(seed, set, "-> not proposed");
    const CylinderVerdict verdict = test_cylinder(
        *cylinder, point_samples(set), {work_.min_radius(), work_.settings.r_max, work_.spacing(), work_.cell});
    trace(seed, set, fmt::format("r={:.3f} -> {}", cylinder->radius, cylinder_reason_name(verdict.reason)));
    count_cylinder_reason(found.tally, verdict.reason);
    if (verdict.reason != CylinderReason::Accepted) return;
    for (const uint32_t region : set) taken_[region] = true;
    found.accepted.push_back({*cylinder, verdict.residual, std::move(set)});
  }

 private:
  // The regions around a set that are in no cylinder and not too large, ascending.
  RegionSet free_neighbours(const RegionSet& set, size_t max_reps) const {
    RegionSet around;
    for (const uint32_t region : set) {
      std::ranges::copy_if(neighbours_[region], std::back_inserter(around), [&](uint32_t other) {
        return !taken_[other] && region_reps_[other].size() <= max_reps && !std::ranges::binary_search(set, other);
      });
    }
    std::ranges::sort(around);
    around.erase(std::unique(around.begin(), around.end()), around.end());
    return around;
  }

  std::optional<CylinderFit> fit(const RegionSet& set) const {
    RegionMoments merged;
    std::vector<uint32_t> members;
    for (const uint32_t region : set) {
      merged.merge(moments_[region]);
      members.insert(members.end(), region_reps_[region].begin(), region_reps_[region].end());
    }
    return fit_cylinder(members, merged, work_.reps, geometry_);
  }

  bool lies_on(const CylinderFit& cylinder, uint32_t region) const {
    const float tolerance = std::max(0.15f * cylinder.radius, 0.25f * work_.cell + 2 * work_.spacing());
    const auto members = region_reps_[region];
    const size_t inliers = std::ranges::count_if(
        members, [&](uint32_t rep) { return std::abs(radial_error(cylinder, work_.reps[rep])) <= tolerance; });
    return members.size() >= kMinRegionReps && 10 * inliers >= 7 * members.size();
  }

  // Adds the neighbours that lie on the set's cylinder and refits it, for as long as there are any.
  std::optional<CylinderFit> fit_and_grow(RegionSet& set, size_t max_reps) const {
    auto cylinder = fit(set);
    for (int pass = 0; cylinder && pass < kMaxGrowthPasses; ++pass) {
      RegionSet joining = free_neighbours(set, max_reps);
      std::erase_if(joining, [&](uint32_t region) { return !lies_on(*cylinder, region); });
      if (joining.empty() || set.size() + joining.size() > kMaxSetRegions) break;
      set.insert(set.end(), joining.begin(), joining.end());
      std::ranges::sort(set);
      cylinder = fit(set);
    }
    return cylinder;
  }

  std::vector<Vec3> point_samples(const RegionSet& set) const {
    std::vector<Vec3> samples;
    for (const uint32_t region : set) {
      const auto own = region_points_[region];
      const size_t stride = div_ceil(own.size(), kMaxSamplesPerRegion);
      for (size_t i = 0; i < own.size(); i += stride) samples.push_back(points_[own[i]]);
    }
    return samples;
  }

  void trace(uint32_t seed, const RegionSet& set, std::string_view outcome) const {
    if (!prim_debug_enabled()) return;
    log::plain("prim: seed {} reps={} members={} {}", seed, region_reps_[seed].size(), set.size(), outcome);
  }

  Positions points_;
  const PrimWorkingSet& work_;
  const RepGeometry& geometry_;
  std::span<const RegionMoments> moments_;
  IndexLists region_reps_;
  IndexLists region_points_;
  IndexLists neighbours_;
  std::vector<bool> taken_;
};

}  // namespace

Cylinders propose_cylinders(Positions points, const PrimWorkingSet& work, const RepGeometry& geometry,
                            const Regions& regions, std::span<const RegionEdge> edges) {
  Proposer proposer(points, work, geometry, regions, edges);
  Cylinders found;
  const auto reps_in = [&](uint32_t region) { return regions.moments[region].count(); };
  for (const uint32_t seed : largest_first(regions.moments.size(), reps_in)) {
    if (reps_in(seed) < kMinRegionReps) break;
    proposer.try_seed(seed, found);
  }
  return found;
}

}  // namespace qeb
