#include "app/graph/layer_graph.h"

#include "core/analyze/registration.h"
#include "core/primitives/decompose.h"
#include "core/sgraph/build.h"
#include "core/store/unpack.h"

namespace qeb {
namespace {

// The closest fit must be closer than the next by this factor and this many metres to settle the reading; between
// two readings of one building, the wrong one leaves every wall that it does not repeat exactly a little apart.
constexpr float kDecisiveFitRatio = 1.5f;
constexpr float kDecisiveFitMetres = 0.001f;

}  // namespace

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
  std::vector<std::pair<float, size_t>> fits;
  Progress unwatched;
  for (size_t i = 0; i < readings.size(); ++i) {
    const RigidTransform start{readings[i].rotation, readings[i].translation};
    const auto fit = register_points(layer.points.slice(), scene.points.slice(), start, {}, unwatched);
    if (fit && std::isfinite(fit->rms)) fits.emplace_back(fit->rms, i);
  }
  std::ranges::sort(fits);
  const bool decisive =
      fits.size() == 1 || (fits.size() > 1 && fits[1].first >= kDecisiveFitRatio * fits[0].first + kDecisiveFitMetres);
  return decisive ? std::optional(readings[fits[0].second]) : std::nullopt;
}

}  // namespace qeb
