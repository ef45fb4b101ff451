#pragma once

#include "io/ifc/model.h"

namespace qeb {

// The corners of a profile in metres, without a repeat of the first.
using Outline = std::vector<DVec2>;

// Knows rectangles, circles, I-shapes and polylines, the last without their holes; none for any other profile.
std::optional<Outline> ifc_profile(const IfcModel& model, StepRef id);

}  // namespace qeb
