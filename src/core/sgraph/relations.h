#pragma once

#include "core/segment/features.h"
#include "core/sgraph/scene_graph.h"

namespace qeb {

// One relation for every pair of objects whose boxes nearly touch, then a Near for each object that has none.
std::vector<Relation> find_relations(std::span<const SegmentFeatures> objects, const GraphFrame& frame);

}  // namespace qeb
