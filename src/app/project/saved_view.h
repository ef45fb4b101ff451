#pragma once

// What saving and restoring must agree on.

#include "app/project/manifest.h"

namespace qeb {

struct SceneState;

// The colouring as a project stores it: "rgb", "classes", "field:intensity" and so on.
std::string saved_view_key(const SceneState& scene);

// Chooses that colouring if the scene has the data for it, and the points' own colours if not.
void restore_saved_view(SceneState& scene, std::string_view key);

// Of the scene's source file as it is now, and of the points that were read from it.
Fingerprint source_fingerprint(const SceneState& scene);

}  // namespace qeb
