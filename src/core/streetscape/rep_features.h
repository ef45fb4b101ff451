#pragma once

#include "core/streetscape/model.h"

namespace qeb {

// A representative's own features with those of its column and surroundings. "Near" is within half a metre and
// "wide" within two; heights are above the terrain; intensities are ranks unless said otherwise.
struct StreetRepFeatures : PointFeatures {
  float intensity_own = 0;
  float intensity_log_ratio = 0;  // Of the raw value to the scene's median.
  float intensity_norm = 0;       // The raw value over the scanner's range.
  float near_intensity_p90 = 0;
  float near_intensity_std = 0;
  float intensity_contrast = 0;  // Against the wide neighbourhood.

  // Of its column of 0.5 m.
  float column_low = 0;
  float column_high = 0;
  float column_span = 0;
  float column_position = 0;  // From 0 at the bottom to 1 at the top.
  float column_log_count = 0;
  float headroom = 0;  // To the next representative above, at most 5 m.

  float under_log_count = 0;  // ln(1 + representatives straight below, up to 2 m down)
  float ledge_log_count = 0;  // The same of those below and up to 0.9 m aside.
  float under_ratio = 0;      // Those below in a column of 0.3 m over those in one of 0.8 m.

  // Two standard deviations of the wide neighbourhood in plan, along and across.
  float extent_major = 0;
  float extent_minor = 0;
  float verticality_std = 0;
  float height_norm = 0;  // Within the scene's range of heights.
};

std::vector<StreetRepFeatures> street_rep_features_all(const StreetModel& model);

}  // namespace qeb
