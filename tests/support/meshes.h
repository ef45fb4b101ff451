#pragma once

// Measurements of meshes.

#include <algorithm>
#include <numeric>

#include "core/data/mesh_geometry.h"

namespace qeb::test {

inline double surface_area(const MeshData& mesh) {
  const auto areas = triangle_areas(mesh);
  return std::accumulate(areas.begin(), areas.end(), 0.0);
}

// Positive for a closed mesh that faces outward.
inline double signed_volume(const MeshData& mesh) {
  double volume = 0;
  for (size_t i = 0; i < mesh.triangle_count(); ++i)
    volume += glm::dot(mesh.positions[mesh.indices[3 * i]], area_vector(mesh, i)) / 3.0;
  return volume;
}

struct Topology {
  size_t border_edges = 0;    // With one triangle.
  size_t repeated_edges = 0;  // Run twice in one direction: too many triangles, or a flipped one.

  bool watertight() const { return border_edges == 0 && repeated_edges == 0; }
};

inline Topology topology_of(const MeshData& mesh) {
  std::vector<uint64_t> edges;
  for (size_t i = 0; i < mesh.indices.size(); ++i)
    edges.push_back(uint64_t{mesh.indices[i]} << 32 | mesh.indices[i - i % 3 + (i + 1) % 3]);
  std::ranges::sort(edges);
  Topology topology;
  for (size_t i = 0; i < edges.size(); ++i) {
    topology.border_edges += !std::ranges::binary_search(edges, std::rotl(edges[i], 32));
    topology.repeated_edges += i > 0 && edges[i] == edges[i - 1];
  }
  return topology;
}

}  // namespace qeb::test
