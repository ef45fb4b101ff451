#pragma once

#include "core/classify/class_model.h"
#include "core/grid/cell_index.h"

namespace qeb {

// The model for mobile scans of streets: a class of the streetscape template for every point. The ground is Others.
// `intensities` are used if every point has one. A plate is a traffic sign from the score `sign_threshold` on.
Classes classify_streets(Positions points, std::span<const float> intensities, Vec3 up, double sign_threshold);

// From QEB_ST_SIGN_THRESH.
double street_sign_threshold();

}  // namespace qeb
