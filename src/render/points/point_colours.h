#pragma once

#include <functional>
#include <optional>

#include "core/store/point.h"
#include "os/large_vector.h"

namespace qeb {

// The colour of the point at an index in store order, or none to hide it. It is called from several threads at once and
// may outlive its scene, so it owns what it reads and that never changes. Empty, it leaves points their own colours.
using PointColourFn = std::function<std::optional<Rgb8>(uint32_t index)>;

// A copy of the points first..first + count in their display colours, hidden ones moved out of every view.
LargeVector<PackedPoint> coloured_points(Points points, uint32_t first, uint32_t count, const PointColourFn& colour_of);

}  // namespace qeb
