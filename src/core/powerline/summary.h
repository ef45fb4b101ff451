#pragma once

#include "core/classify/class_model.h"
#include "core/classify/point_features.h"

namespace qeb {

// The features of a segment's representatives, condensed. Without any it is all zero but for `log_point_count`.
struct SegmentSummary {
  PointFeatures mean;

  // 90th percentiles.
  struct {
    float linearity = 0;
    float planarity = 0;
    float sphericity = 0;
    float direction_verticality = 0;
    float verticality = 0;
    float height_range = 0;
    float height_above_ground = 0;
  } p90;

  float linear_share = 0;  // Of the representatives, with a linearity above 0.9.
  float max_height_above_ground = 0;
  float vertical_extent = 0;
  float narrow_extent = 0;  // The two spans in plan.
  float wide_extent = 0;
  float log_point_count = 0;
};

SegmentSummary summarize_segment(std::span<const uint32_t> members, uint32_t point_count, Positions reps,
                                 std::span<const PointFeatures> features, const UpFrame& frame);

struct RuleVerdict {
  uint8_t class_id;
  double conductor_score = 0;  // 1 for a likely conductor, whose class is Pole until the threshold says otherwise.
};

RuleVerdict segment_rule_class(const SegmentSummary& summary);

// The class by the rules, or Powerline where the conductor score reaches `cond_thresh`.
Classes segment_classes(std::span<const SegmentSummary> summaries, double cond_thresh);

}  // namespace qeb
