#pragma once

#include "core/sgraph/build.h"
#include "core/sgraph/plan_raster.h"

namespace qeb {

// Adds to the graph the spaces of one of its storeys, still without names, and the openings between them. They are
// found by flooding the empty space, not by grouping surfaces. `placed` are plan coordinates with levels.
void plan_spaces(SceneGraph& graph, uint32_t storey, const PlanGrid& grid, Positions placed,
                 const SgraphSettings& settings);

}  // namespace qeb
