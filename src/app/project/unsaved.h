#pragma once

// What a project keeps of the work in a scene, for telling whether that has changed since the last save or opening.

#include "app/scene/scene_state.h"

namespace qeb {

struct App;

SavedContent saved_content_of(const SceneState& scene);

// The class ids whose flag is set, ascending.
std::vector<uint8_t> hidden_class_ids(const ClassLayerState& classes);
std::vector<uint8_t> locked_class_ids(const ClassLayerState& classes);

// A layer of the project has arrived with its placement, which is no change of the user's.
void note_project_layer(SceneState& scene, uint64_t layer_id);

// A layer of the project that did not come back, kept for the next save.
void keep_project_layer(SceneState& scene, KeptLayer kept);

}  // namespace qeb
