#pragma once

#include "core/sgraph/build.h"

namespace qeb {

// The bands between the slabs that stand out in a histogram of heights; failing that, the frame's floor and ceiling.
std::vector<Storey> find_storeys(Positions reps, const GraphFrame& frame);

// Adds the named spaces and the links of every storey of the graph. A plan of over 40 million cells gets none.
void sgraph_storeys(SceneGraph& graph, Positions reps, const SgraphSettings& settings, const Progress& progress);

}  // namespace qeb
