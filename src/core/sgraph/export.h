#pragma once

// A scene graph as text. `origin` turns its positions into world coordinates; `class_names` go by class id.

#include "core/sgraph/descriptors.h"

namespace qeb {

// Spaces and objects as nodes; relations, openings and containment as edges.
std::string export_graphml(const SceneGraph& graph, DVec3 origin, std::span<const std::string> class_names);

// A row for every space that has a descriptor.
std::string export_spaces_csv(const SceneGraph& graph, std::span<const Descriptor> space_descriptors);

// The whole graph. A number that is not finite is null.
std::string export_sgraph_json(const SceneGraph& graph, DVec3 origin, const SceneDescriptors& descriptors,
                               std::span<const std::string> class_names);

// The elements of a drawing, to go inside an <svg> of that size in pixels.
struct PlanSvg {
  std::string svg;
  float width = 0;
  float height = 0;
};

// The floor plan of a storey at `scale` pixels per metre; empty if it has no spaces.
PlanSvg export_plan_svg(const SceneGraph& graph, uint32_t storey, float scale);

}  // namespace qeb
