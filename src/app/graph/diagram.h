#pragma once

// Which nodes the diagram of the scene graph shows, and where.

#include "app/graph/graph_state.h"

namespace qeb {

// With more nodes than this the diagram is a map: plain dots, exactly where they lie in plan.
inline constexpr size_t kMaxDiagramNodes = 400;

// Keeps the outermost nodes and their labels inside the frame.
inline constexpr float kDiagramMarginPoints = 40;

inline size_t node_count(const SceneGraph& graph, GraphLevel level) {
  return level == GraphLevel::Spaces ? graph.spaces.size() : graph.objects.size();
}

inline Vec3 node_centroid(const SceneGraph& graph, GraphLevel level, uint32_t node) {
  return level == GraphLevel::Spaces ? at(graph.spaces, node).centroid : at(graph.objects, node).centroid;
}

// Every node of the level, or the members of the selected space.
std::vector<uint32_t> scene_graph_overlay_objects(const SceneGraph& graph, const SceneGraphView& view);

// Fits plan positions into the unit square with north up, and parts those that would cover each other.
std::vector<Vec2> lay_out_nodes(std::vector<Vec2> plan);

// Lays the diagram out and fits it into its frame, unless that has been done.
const GraphDiagram& graph_diagram(const SceneGraph& graph, SceneGraphView& view);

}  // namespace qeb
