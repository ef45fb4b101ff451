#pragma once

#include "core/data/splat_set.h"

namespace qeb {

struct SceneState;

// The scene's splats blended with the colours of the class or segment overlay; none under any other colouring.
std::optional<SplatSet> tinted_splats(const SceneState& scene);

}  // namespace qeb
