#include "core/report/as_built_review.h"

#include "base/parallel.h"
#include "core/analyze/box_tree.h"
#include "core/analyze/deviation.h"

namespace qeb {
namespace {

constexpr size_t kZoneCount = kReviewZonesPerSide * kReviewZonesPerSide;
constexpr size_t kPointsPerTask = 1 << 18;

// One of the two directions in which the zones run.
struct ZoneAxis {
  static constexpr float kMinExtent = 1e-6f;

  ZoneAxis(int world_axis, const Bounds& bounds)
      : axis(world_axis), min(bounds.min[axis]), extent(std::fmax(bounds.max[axis] - min, kMinExtent)) {}

  size_t zone_of(Vec3 position) const {
    const float place = (position[axis] - min) / extent * kReviewZonesPerSide;
    return std::min(saturate_cast<size_t>(place), kReviewZonesPerSide - 1);
  }
  float centre_of(size_t zone) const { return (static_cast<float>(zone) + 0.5f) / kReviewZonesPerSide * extent + min; }

  int axis;
  float min;
  float extent;
};

struct ZoneGrid {
  ZoneAxis columns;
  ZoneAxis rows;
};

ZoneGrid zone_grid(PositionView points, Vec3 up) {
  const Bounds bounds = finite_bounds(points);
  const Vec3 lean = is_finite(up) ? glm::abs(up) : Vec3(0);
  if (lean.z >= lean.x && lean.z >= lean.y) return {{0, bounds}, {1, bounds}};
  return {{lean.x > lean.y ? 1 : 0, bounds}, {2, bounds}};
}

struct ZoneTally {
  uint64_t count = 0;
  uint64_t within = 0;
  uint64_t measured = 0;  // Points whose distance is a number.
  double sum = 0;
  float worst = 0;

  void add(float distance, float tolerance) {
    ++count;
    if (std::isnan(distance)) return;
    ++measured;
    within += distance <= tolerance;
    sum += distance;
    worst = std::max(worst, distance);
  }

  void add(const ZoneTally& other) {
    count += other.count;
    within += other.within;
    measured += other.measured;
    sum += other.sum;
    worst = std::max(worst, other.worst);
  }
};

using ZoneTallies = std::array<ZoneTally, kZoneCount>;

ZoneTallies tally_zones(const ZoneGrid& grid, PositionView points, std::span<const float> distances, float tolerance) {
  const auto partials = parallel_map_chunks(points.size(), kPointsPerTask, [&](Chunk chunk) {
    ZoneTallies tallies{};
    for (size_t i = chunk.begin; i < chunk.end; ++i) {
      const size_t zone = grid.columns.zone_of(points[i]) + kReviewZonesPerSide * grid.rows.zone_of(points[i]);
      tallies[zone].add(distances[i], tolerance);
    }
    return tallies;
  });
  ZoneTallies tallies{};
  for (const ZoneTallies& partial : partials) {
    for (size_t zone = 0; zone < kZoneCount; ++zone) tallies[zone].add(partial[zone]);
  }
  return tallies;
}

ReviewZone judge_zone(const ZoneGrid& grid, size_t index, const ZoneTally& tally, const ReviewCriterion& criterion) {
  ReviewZone zone{.col = index % kReviewZonesPerSide, .row = index / kReviewZonesPerSide, .count = tally.count};
  zone.centre[grid.columns.axis] = grid.columns.centre_of(zone.col);
  zone.centre[grid.rows.axis] = grid.rows.centre_of(zone.row);
  zone.worst = tally.worst;
  if (tally.measured > 0) {
    zone.within = static_cast<float>(static_cast<double>(tally.within) / static_cast<double>(tally.count));
    zone.mean = static_cast<float>(tally.sum / static_cast<double>(tally.measured));
  }
  if (tally.count >= criterion.min_points) {
    zone.verdict = zone.within >= criterion.pass_share ? Verdict::Pass : Verdict::Fail;
  }
  return zone;
}

}  // namespace

std::string_view verdict_word(Verdict verdict) {
  constexpr std::string_view kWords[] = {"PASS", "FAIL", "NO DATA"};
  return at(kWords, std::to_underlying(verdict));
}

Verdict combined_verdict(Verdict a, Verdict b) { return a == Verdict::Fail || b == Verdict::NoData ? a : b; }

std::string ReviewZone::name() const { return fmt::format("{}{}", static_cast<char>('A' + col), row + 1); }

std::optional<ReviewSummary> build_review(PositionView points, std::span<const float> distances,
                                          const ReviewCriterion& criterion, Vec3 up, ReportProvenance provenance) {
  if (distances.empty() || distances.size() != points.size()) return std::nullopt;
  ReviewSummary review{criterion};
  review.provenance = std::move(provenance);
  review.stats = deviation_stats(distances, criterion.tolerance);

  const ZoneGrid grid = zone_grid(points, up);
  const ZoneTallies tallies = tally_zones(grid, points, distances, criterion.tolerance);
  for (size_t i = 0; i < kZoneCount; ++i) {
    const ReviewZone& zone = review.zones[i] = judge_zone(grid, i, tallies[i], criterion);
    if (zone.verdict == Verdict::Fail) review.failing.push_back(zone);
    review.no_data += zone.verdict == Verdict::NoData;
    review.verdict = combined_verdict(review.verdict, zone.verdict);
  }
  std::ranges::stable_sort(review.failing, std::greater(), &ReviewZone::worst);
  return review;
}

std::string write_review_text(const ReviewSummary& review) {
  const DeviationStats& stats = review.stats;
  std::string text = fmt::format("AS-BUILT REVIEW — {}\n", verdict_word(review.verdict));
  text += fmt::format("criterion            {:g}% of each zone within {:g} mm\n", review.pass_share * 100,
                      review.tolerance * 1000);
  text += fmt::format("overall              {:.1f}% within · mean {:.1f} mm · RMS {:.1f} mm · p95 {:.1f} mm\n",
                      stats.within * 100, stats.mean * 1000, stats.rms * 1000, stats.p95 * 1000);
  text += fmt::format("zones                {} judged, {} failed, {} without data\n\n", kZoneCount - review.no_data,
                      review.failing.size(), review.no_data);
  text += review.failing.empty() ? "no failing zones\n" : "FAILING ZONES (worst first)\n";
  for (const ReviewZone& zone : review.failing) {
    text += fmt::format("  {:<4} {:>5.0f}% within · worst {:>6.1f} mm · mean {:>6.1f} mm · {} pts\n", zone.name(),
                        zone.within * 100, zone.worst * 1000, zone.mean * 1000, zone.count);
  }
  return text + '\n' + provenance_text(review.provenance);
}

}  // namespace qeb
