#pragma once

#include "render/points/point_colours.h"

namespace qeb {

struct App;
struct Deviation;

struct PointColouring {
  PointColourFn colour_of;  // Empty for the points' own colours.
  bool hides_points = false;
};

// The current colouring of the primary cloud, which must exist. The function holds all that it reads, so later changes
// of the App do not reach it.
PointColouring point_colour_source(App& app);

// The distance at the red end of the deviation ramp.
float deviation_ramp_top(const Deviation& deviation);

}  // namespace qeb
