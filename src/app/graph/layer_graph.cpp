#include "app/graph/layer_graph.h"

#include "core/analyze/registration.h"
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

std::optional<GraphMotion> reading_the_points_prefer(const PointStore& layer, const PointStore& scene,
                                                     const GraphMatch& match) {
  std::vector<GraphMotion> readings{{match.rotation, match.translation}};
  readings.insert(readings.end(), match.rivals.begin(), match.rivals.end());
  std::vector<CheckedRegistration> fits;
  Progress unwatched;
  for (const GraphMotion& reading : readings) {
    const RigidTransform start{reading.rotation, reading.translation};
    fits.push_back(register_and_check(layer.points.slice(), scene.points.slice(), start, {}, unwatched).value());
  }
  const auto preferred = preferred_fit(fits);
  return preferred && preferred->decisive ? std::optional(readings[preferred->index]) : std::nullopt;
}

}  // namespace qeb
