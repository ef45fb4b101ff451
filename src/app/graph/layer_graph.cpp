#include "app/graph/layer_graph.h"

#include "core/primitives/decompose.h"
#include "core/sgraph/build.h"
#include "core/store/unpack.h"

namespace qeb {

std::optional<DescribedGraph> graph_of_layer(const PointStore& layer, Vec3 up) {
  Progress unwatched;
  const std::vector<Vec3> positions = positions_of(layer.points.slice());
  const auto decomposition = decompose_primitives(positions, up, prim_settings(), unwatched);
  if (!decomposition) return std::nullopt;
  DescribedGraph described{build_sgraph(*decomposition, positions, {}, 0, {}, unwatched)};
  described.descriptors = sgraph_descriptors(described.graph);
  return described;
}

}  // namespace qeb
