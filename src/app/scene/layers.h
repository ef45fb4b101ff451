#pragma once

// The scene list and the comparison layers.

#include "app/load/dataset.h"

namespace qeb {

struct App;
struct SceneState;

// Appends an item with the next id, selects it and returns the id.
uint64_t add_scene_item(App& app, std::string name, LayerKind kind, const Extent& extent, uint64_t element_count);

// Adds the dataset as points in the scene's coordinates; a mesh is sampled. Given a time, the camera glides to it.
// False, with a message, if it could not be added.
bool add_comparison_layer(App& app, LoadedDataset dataset, const fs::path& path, std::optional<double> frame_at);

// The Scene panel's eye.
void toggle_item_visibility(App& app, uint64_t id);

// Makes the item the selected layer, whose kind decides what the Properties panel offers.
void select_layer(SceneState& scene, uint64_t id);

// A click on an item's name: selects it and frames the scene.
void select_item(App& app, uint64_t id);

}  // namespace qeb
