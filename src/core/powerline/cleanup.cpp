#include "core/powerline/cleanup.h"

#include "core/classify/neighbourhoods.h"
#include "core/powerline/settings.h"

namespace qeb {
namespace {

using namespace powerline_class;

bool could_be_canopy(const PointFeatures& features) {
  return features.height_above_ground >= 1.2f && features.planarity_wide <= 0.62f && features.sphericity > 0.045f &&
         features.planarity < 0.55f && features.linearity < 0.55f;
}

// Whether points hang beneath and a little aside, as they do in a crown and not under a wire or a roof.
bool has_foliage_below(const VoxelGrid& grid, GridPoint rep, Vec3 up) {
  constexpr int kEnough = 3;
  int below = 0;
  grid.for_each_neighbour(rep, grid.cell(), [&](GridPoint other) {
    const Vec3 offset = other.pos - rep.pos;
    const float rise = glm::dot(offset, up);
    const float aside = glm::length(offset - rise * up);
    below += -3 < rise && rise < -0.3f && 0.25f < aside && aside < 0.9f;
    return below < kEnough;
  });
  return below >= kEnough;
}

void find_canopies(const RepGrid& reps, std::span<const PointFeatures> features, Vec3 up, Classes& classes) {
  const VoxelGrid grid = voxel_point_lists(reps.reps, std::max(4 * reps.cell, 1.0f));
  grid.for_each_point([&](GridPoint rep) {
    uint8_t& own = classes[rep.index];
    if (own > Vegetation && could_be_canopy(features[rep.index]) && has_foliage_below(grid, rep, up)) own = Vegetation;
  });
}

// A wire is thin, so it holds its own with less than a majority.
uint8_t smoothed_class(uint8_t own, const Votes& votes) {
  return own == Powerline && votes.reaches(votes.counts[Powerline], 0.3f) ? own : votes.winner(own);
}

void dissolve_specks(const VoxelGrid& grid, Classes& classes) {
  constexpr size_t kMinPieceReps = 6;
  const IndexLists pieces = linked_clusters(grid, classes);
  std::vector<bool> small(classes.size());
  for (size_t piece = 0; piece < pieces.size(); ++piece) {
    for (const uint32_t rep : pieces[piece]) small[rep] = pieces[piece].size() < kMinPieceReps;
  }
  classes = grid.map_points(uint8_t{Other}, [&](GridPoint rep) -> uint8_t {
    if (!small[rep.index]) return classes[rep.index];
    Votes votes;
    grid.for_each_neighbour(rep, 1.5f * grid.cell(), [&](GridPoint other) {
      if (!small[other.index]) votes.add(classes[other.index]);
    });
    return votes.total > 0 ? votes.winner() : uint8_t{Other};
  });
}

}  // namespace

void corridor_cleanup(const RepGrid& grid, std::span<const PointFeatures> features, Vec3 up, Classes& rep_classes) {
  up = up_frame(up).up;
  find_canopies(grid, features, up, rep_classes);
  const VoxelGrid voters = vote_grid(grid);
  smooth_classes(voters, rep_classes, [](uint8_t own, const Votes& votes) { return smoothed_class(own, votes); });
  dissolve_specks(voters, rep_classes);
  if (pl_pole_recovery_enabled()) recover_poles(grid.reps, features, up, rep_classes);
}

}  // namespace qeb
