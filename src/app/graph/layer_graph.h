#pragma once

#include "app/graph/graph_state.h"
#include "core/store/point_store.h"

namespace qeb {

// The scene graph of a comparison layer as it is placed now; none if the layer decomposes into nothing.
std::optional<DescribedGraph> graph_of_layer(const PointStore& layer, Vec3 up);

}  // namespace qeb
