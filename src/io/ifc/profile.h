#pragma once

#include "io/ifc/model.h"

namespace qeb {

// The corners of a profile in metres, without a repeat of the first.
using Outline = std::vector<DVec2>;

struct Profile {
  Outline outline;
  std::vector<Outline> voids;  // Each runs against the outline.
};

// Knows rectangles, circles, I-shapes and polylines, the last with their voids where these are polylines too; none
// for any other profile.
std::optional<Profile> ifc_profile(const IfcModel& model, StepRef id);

}  // namespace qeb
