#pragma once

#include <bitset>

#include "core/sgraph/match.h"

namespace qeb {

// The spaces of a scene graph as a project keeps them, without their members.
struct SavedSpaces {
  std::vector<Storey> storeys;
  std::vector<Space> spaces;
  std::vector<SpaceLink> links;
};

struct DescribedGraph {
  SceneGraph graph;
  SceneDescriptors descriptors;
};

enum class GraphLevel : uint8_t { Objects, Spaces };

// The nodes that the diagram shows, as positions among the objects or the spaces, and their places in the unit square.
struct GraphDiagram {
  std::vector<uint32_t> nodes;
  std::vector<Vec2> places;
};

// The state of the Scene Graph window and of the overlays that it switches.
struct SceneGraphView {
  bool open = false;
  bool plan_overlay = true;
  bool scene_overlay = false;
  std::bitset<std::size(kRelationNames)> hidden_relations;

  GraphLevel level = GraphLevel::Spaces;
  std::optional<uint32_t> selected_space;  // The id of the space whose members the Objects level is limited to.
  std::optional<uint32_t> selected_node;   // A position among the objects or the spaces, by the level.
  std::vector<Resemblance> similar;        // To the selected node.

  std::optional<GraphDiagram> diagram;  // Laid out when first needed.
  Vec2 pan{};
  float zoom = 1;

  std::vector<SpaceChange> comparison_rows;
  std::string comparison_summary;

  bool shows(RelationKind kind) const { return !hidden_relations[std::to_underlying(kind)]; }
};

struct GraphState {
  std::optional<DescribedGraph> built;
  uint64_t decomposition_stamp = 0;  // Of the components that it was built from.
  bool awaits_components = false;    // It is built again when the running decomposition arrives.
  SceneGraphView view;
  std::optional<SavedSpaces> saved_spaces;  // From a project, until the next build takes them.
};

}  // namespace qeb
