#pragma once

#include "core/classify/taxonomy.h"
#include "core/report/provenance.h"

namespace qeb {

struct SceneState;

// The rows of a report's "What this cloud holds". The scene must have a cloud.
TextPairs cloud_facts(const SceneState& scene, const Taxonomy& taxonomy);

}  // namespace qeb
