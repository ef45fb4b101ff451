#pragma once

#include "core/classify/class_model.h"
#include "core/streetscape/rep_features.h"

namespace qeb {

struct StreetLabels {
  Classes classes;
  std::vector<float> sign_scores;  // From 0 to 1.
};

// Gives every representative one of Others, Bushes, Trees, Buildings, Cars, Traffic Signs, Poles and Wires.
StreetLabels label_street_reps(const StreetModel& model, std::span<const StreetRepFeatures> features,
                               float sign_threshold);

}  // namespace qeb
