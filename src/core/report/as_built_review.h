#pragma once

// Judges the distances from a scan to its reference zone by zone, so that a local fault cannot hide in a good average.

#include <array>

#include "core/analyze/deviation_stats.h"
#include "core/analyze/position_view.h"
#include "core/report/provenance.h"

namespace qeb {

enum class Verdict : uint8_t { Pass, Fail, NoData };

std::string_view verdict_word(Verdict verdict);

// Of two parts of one job: a failure of either fails it, and a part without data does not count.
Verdict combined_verdict(Verdict a, Verdict b);

inline constexpr size_t kReviewZonesPerSide = 8;

struct ReviewCriterion {
  float tolerance = 0;       // In metres.
  float pass_share = 1;      // Of a zone's points, that must be within the tolerance.
  uint64_t min_points = 32;  // A zone with fewer is not judged.
};

struct ReviewZone {
  uint64_t col = 0;
  uint64_t row = 0;
  uint64_t count = 0;
  Vec3 centre{};
  float within = 0;  // The share of its points that are within the tolerance.
  float worst = 0;
  float mean = 0;
  Verdict verdict = Verdict::NoData;

  // "A1" for the first column and row.
  std::string name() const;
};

struct ReviewSummary : ReviewCriterion {
  std::array<ReviewZone, kReviewZonesPerSide * kReviewZonesPerSide> zones{};  // Row by row.
  std::vector<ReviewZone> failing;                                            // The worst first.
  ReportProvenance provenance;
  DeviationStats stats;
  uint64_t no_data = 0;  // Zones.
  Verdict verdict = Verdict::NoData;
};

// The zones divide the extent of the points along the two axes that are least like `up`. None unless there are points
// and each has a distance.
std::optional<ReviewSummary> build_review(PositionView points, std::span<const float> distances,
                                          const ReviewCriterion& criterion, Vec3 up, ReportProvenance provenance);

// The review as a plain-text sheet.
std::string write_review_text(const ReviewSummary& review);

}  // namespace qeb
