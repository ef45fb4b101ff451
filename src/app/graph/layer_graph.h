#pragma once

#include "app/graph/graph_state.h"
#include "core/sgraph/match.h"
#include "core/store/point_store.h"

namespace qeb {

// The scene graph of a comparison layer as it is placed now; none if the layer decomposes into nothing.
std::optional<DescribedGraph> graph_of_layer(const PointStore& layer, Vec3 up);

// Of a match and its rivals, the reading that the layer's registration from each prefers decisively, as the Align
// window prefers among the same starts (`preferred_fit`): the points decide what the rooms of a building that repeats
// itself cannot. None when no fit stands out.
std::optional<GraphMotion> reading_the_points_prefer(const PointStore& layer, const PointStore& scene,
                                                     const GraphMatch& match);

}  // namespace qeb
