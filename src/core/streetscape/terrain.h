#pragma once

#include "core/classify/ground_grid.h"
#include "core/streetscape/settings.h"

namespace qeb {

// A smooth terrain under the representatives. Cells whose lowest point is low for their surroundings are its seeds;
// the rest, such as those under a car, take the height of the nearest seed. A plan of more than 16 million cells gets
// the plain grid of lowest heights instead.
GroundGrid street_terrain(Positions reps, Vec3 up, const TerrainSettings& settings);

}  // namespace qeb
