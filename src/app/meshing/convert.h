#pragma once

#include <string_view>

#include "app/confirmation.h"

namespace qeb {

struct App;
struct SceneState;

// What the conversion would sample, in words; empty if there is nothing to convert.
std::string_view conversion_source(const SceneState& scene);

// Replaces the scene by a cloud sampled from its splats, else its mesh, else the mesh made from it. Runs in the frame.
void convert_to_point_cloud(App& app, double now, IfUnsaved if_unsaved = IfUnsaved::Ask);

}  // namespace qeb
