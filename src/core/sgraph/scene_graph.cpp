#include "core/sgraph/scene_graph.h"

#include "base/parallel.h"
#include "core/sgraph/rings.h"

namespace qeb {

std::vector<Vec2> outer_ring_in_plan(const Space& space, const GraphFrame& frame) {
  std::vector<Vec2> ring;
  if (space.outline.empty() || space.outline.front().size() < 3) return ring;
  for (const Vec3 vertex : space.outline.front()) ring.push_back(frame.plan(vertex));
  return ring;
}

void assign_objects_to_spaces(SceneGraph& graph) {
  constexpr float kSlabMetres = 0.5f;
  constexpr size_t kObjectsPerTask = 64;

  std::vector<Ring> rings;
  for (Space& space : graph.spaces) {
    space.members.clear();
    rings.push_back(outer_ring_in_plan(space, graph.frame));
  }
  const auto smallest_around = [&](size_t object) {
    const Vec3 centroid = graph.objects[object].centroid;
    const float level = graph.frame.level(centroid);
    Space* smallest = nullptr;
    for (size_t i = 0; i < rings.size(); ++i) {
      Space& space = graph.spaces[i];
      const bool on_storey = space.floor - kSlabMetres <= level && level <= space.ceiling + kSlabMetres;
      if (on_storey && (!smallest || space.area < smallest->area) &&
          ring_contains(rings[i], graph.frame.plan(centroid))) {
        smallest = &space;
      }
    }
    return smallest;
  };
  const auto homes = parallel_map(graph.objects.size(), smallest_around, kObjectsPerTask);
  for (size_t i = 0; i < homes.size(); ++i) {
    graph.objects[i].space = homes[i] ? static_cast<int32_t>(homes[i]->id) : GraphObject::kNoSpace;
    if (homes[i]) homes[i]->members.push_back(graph.objects[i].id);
  }
}

void restore_spaces(SceneGraph& graph, std::vector<Space> spaces, std::vector<SpaceLink> links,
                    std::vector<Storey> storeys) {
  graph.spaces = std::move(spaces);
  graph.links = std::move(links);
  if (!storeys.empty()) graph.storeys = std::move(storeys);
  assign_objects_to_spaces(graph);
}

std::vector<SpaceNeighbour> graph_neighbours(const SceneGraph& graph, uint32_t space_id) {
  std::vector<SpaceNeighbour> neighbours;
  for (const SpaceLink& link : graph.links) {
    if (link.a == space_id || link.b == space_id)
      neighbours.push_back({link.a == space_id ? link.b : link.a, link.width});
  }
  return neighbours;
}

}  // namespace qeb
