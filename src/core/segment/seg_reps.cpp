#include "core/segment/seg_reps.h"

#include "base/env.h"
#include "base/log.h"
#include "core/analyze/bucket_grid.h"
#include "core/grid/principal_axes.h"
#include "core/grid/quantile.h"
#include "core/segment/up_frame.h"

namespace qeb {
namespace {

// At or below this median curvature a surface is smooth enough to segment.
constexpr float kSmoothCurvature = 0.035f;
constexpr float kCoarsening = 1.6f;
constexpr uint64_t kMaxIterations = 8;

// A neighbourhood narrower than this share of its length, as its second and first principal variances go, is a line:
// one ring of a scanner, seen where the rings lie further apart than its points along them. It is widened by
// `kWidening` at a time, at most twice, so that it reaches the rings beside it.
constexpr float kLineWidthShare = 0.1f;
constexpr size_t kWidening = 4;
constexpr size_t kWidenings = 2;
// The surface that a widened line spans is one surface where it lies no further from its plane than this many times
// the line's own scatter, or on a surface without noise this share of the line's reach.
constexpr float kWideningRoughness = 3;
constexpr float kLeastRoughness = 0.05f;

// Fewer points than this make no line.
constexpr size_t kMinLinePoints = 4;
constexpr int kDirections = SegReps::kLinks;

PrincipalAxes spread_of(std::span<const Vec3> offsets) {
  Moments moments;
  for (const Vec3 offset : offsets) moments.add(DVec3(offset));
  return principal_axes(moments.covariance());
}

bool is_line(const PrincipalAxes& spread) { return !(spread.values[1] >= kLineWidthShare * spread.values[2]); }

// One of the sectors around the normal.
int direction_of(const UpFrame& frame, Vec3 offset) {
  const Vec2 plan = frame.plan(offset);
  const float turn = (std::atan2(plan.y, plan.x) + kPi) * (kDirections / (2 * kPi));
  return std::clamp(static_cast<int>(turn), 0, kDirections - 1);
}

struct RepNeighbourhood {
  LocalFit fit;
  float reach = 0;
  bool line = false;
  std::array<uint32_t, SegReps::kLinks> links;
};

class NeighbourhoodFitter {
 public:
  // A neighbourhood holds at most every other representative, however many `first_size` allows.
  NeighbourhoodFitter(const BucketGrid& grid, size_t first_size)
      : grid_(grid),
        first_size_(std::clamp<size_t>(first_size, 1, std::max<size_t>(grid.size(), 1))),
        nearest_(std::min(first_size_ * static_cast<size_t>(std::pow(kWidening, kWidenings)), grid.size())),
        offsets_(nearest_.size() + 1) {}

  // A line is widened until it spans a surface, unless the surface that it then spans is rougher than the line: wires
  // beside wires, not rings on a wall.
  RepNeighbourhood fit(uint32_t slot) {
    RepNeighbourhood first = fit_nearest(slot, first_size_);
    size_t size = first_size_;
    for (size_t widening = 0; first.line && widening < kWidenings; ++widening) {
      size *= kWidening;
      RepNeighbourhood wider = fit_nearest(slot, size);
      if (wider.line) continue;
      const float smooth = std::max(kWideningRoughness * first.fit.residual, kLeastRoughness * first.reach);
      if (wider.fit.residual <= smooth) return wider;
      break;
    }
    return first;
  }

 private:
  RepNeighbourhood fit_nearest(uint32_t slot, size_t size) {
    const Vec3 centre = grid_.position(slot);
    const std::span<const Neighbour> nearest =
        grid_.neighbours_of(slot, std::span(nearest_).first(std::min(size, nearest_.size())));
    offsets_[0] = {};
    for (size_t k = 0; k < nearest.size(); ++k) offsets_[k + 1] = grid_.position(nearest[k].slot) - centre;
    const std::span<const Vec3> offsets = std::span(offsets_).first(nearest.size() + 1);
    const PrincipalAxes spread = spread_of(offsets);

    RepNeighbourhood result;
    result.links.fill(kNoIndex);
    if (nearest.empty()) return result;
    result.reach = std::sqrt(nearest.back().distance_squared);
    result.fit = fit_offsets(offsets, result.reach);
    const float total = spread.values[0] + spread.values[1] + spread.values[2];
    result.fit.curvature = total > 1e-12f ? std::max(spread.values[0], 0.0f) / total : 0;
    result.line = offsets.size() >= kMinLinePoints && is_line(spread);

    const UpFrame frame = up_frame(result.fit.normal);
    std::array<bool, kDirections> taken{};
    size_t linked = 0;
    for (size_t k = 0; k < nearest.size() && linked < SegReps::kLinks; ++k) {
      const int direction = direction_of(frame, offsets[k + 1]);
      if (taken[direction]) continue;
      taken[direction] = true;
      result.links[linked++] = grid_.point_index(nearest[k].slot);
    }
    if (result.line) result.fit.normal = spread.direction();
    return result;
  }

 private:
  const BucketGrid& grid_;
  size_t first_size_;
  std::vector<Neighbour> nearest_;
  std::vector<Vec3> offsets_;
};

SegReps fit_reps(VoxelSums sums, Vec3 origin, float cell, bool coloured, size_t max_neighbours) {
  constexpr size_t kRepsPerTask = 1024;

  SegReps fitted{{sums.centroids(), std::move(sums.cell_index), cell, origin}};
  if (coloured) fitted.colours = sums.mean_colours();
  sums = {};
  const size_t count = fitted.reps.size();
  // The reach of every so many representatives is enough for its median.
  constexpr size_t kReachSample = 8;
  std::vector<float> reach((count + kReachSample - 1) / kReachSample);
  {
    // Built before the results are allocated, as building takes more than keeping.
    const BucketGrid grid(fitted.reps);
    fitted.fits.resize(count);
    fitted.lines.resize(count);
    fitted.links.assign(count * SegReps::kLinks, kNoIndex);
    parallel_chunks(grid.size(), kRepsPerTask, [&](Chunk chunk) {
      NeighbourhoodFitter fitter(grid, max_neighbours);
      for (size_t slot = chunk.begin; slot < chunk.end; ++slot) {
        const RepNeighbourhood neighbourhood = fitter.fit(static_cast<uint32_t>(slot));
        const uint32_t rep = grid.point_index(static_cast<uint32_t>(slot));
        fitted.fits[rep] = neighbourhood.fit;
        fitted.lines[rep] = neighbourhood.line;
        if (rep % kReachSample == 0) reach[rep / kReachSample] = neighbourhood.reach;
        std::ranges::copy(neighbourhood.links, fitted.links.begin() + size_t{rep} * SegReps::kLinks);
      }
    });
  }
  auto curvatures = parallel_map(count, [&](size_t i) { return fitted.fits[i].curvature; });
  fitted.median_curvature = quantile(curvatures, 0.5f);
  curvatures = {};
  std::vector<float> residuals;
  residuals.reserve(count);
  for (const LocalFit& fit : fitted.fits) {
    if (fit.curvature < 1) residuals.push_back(fit.residual);
  }
  fitted.noise = quantile(residuals, 0.5f);
  fitted.typical_reach = quantile(reach, 0.5f);
  return fitted;
}

}  // namespace

float SegReps::longest_link(uint32_t rep) const {
  float longest = 0;
  for_each_neighbour(rep,
                     [&](uint32_t other) { longest = std::max(longest, length_squared(reps[other] - reps[rep])); });
  return std::sqrt(longest);
}

float seg_max_voxel() { return env::number("QEB_SEG_MAX_VOXEL", 0.5f, 0.05f, 10.0f); }

SegReps build_seg_reps(Positions points, std::span<const Vec3> colours, const SegParams& params, Progress* progress) {
  const bool coloured = params.use_colour && colours.size() == points.size();
  if (!coloured) colours = {};
  CellSearch search = search_cell_size(points, params.target_reps);
  VoxelSums sums = accumulate_voxels(points, colours, std::exchange(search.partition, {}));
  report(progress, SegMilestone::CellSearch);

  const size_t floor_reps = std::max<size_t>(20'000, search.target / 8);
  float cell = search.cell;
  for (uint64_t iteration = 1;; ++iteration) {
    SegReps fitted = fit_reps(std::move(sums), search.origin, cell, coloured, params.max_neighbours);
    fitted.iterations = iteration;
    if (env::is_set("QEB_SEG_DEBUG")) {
      log::plain("[seg] iter={} voxel={:.3f} reps={} med_curv={:.4f} ceiling={:.2f} floor={}", iteration, cell,
                 fitted.reps.size(), fitted.median_curvature, seg_max_voxel(), floor_reps);
    }
    const bool may_coarsen = params.adaptive && iteration < kMaxIterations && cell < seg_max_voxel() &&
                             fitted.reps.size() > floor_reps && cell < search.largest_extent / 4;
    if (fitted.median_curvature <= kSmoothCurvature || !may_coarsen) return fitted;
    fitted = {};
    cell *= kCoarsening;
    sums = accumulate_voxels(points, colours, search.origin, cell);
  }
}

}  // namespace qeb
