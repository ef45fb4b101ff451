#pragma once

#include "core/sgraph/descriptors.h"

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

struct GraphState {
  std::optional<DescribedGraph> built;
  std::optional<SavedSpaces> saved_spaces;  // From a project, until the next build takes them.
};

}  // namespace qeb
